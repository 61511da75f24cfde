/*
 * Puts the parts of a MachineState back to their starting values and guards access to its flags.
 * SetDefaults chains the resets of the saved state, while ResetWorking handles the unsaved
 * variables and is not part of that chain. The flag functions share the imaginary stack with the
 * clearing ones, because a change of complex mode wipes it.
 */
#include "core/state.h"

#include <cmath>
#include <utility>

#include "core/program_memory.h"
#include "core/screens.h"

namespace quillix {

void ResetModeBlock(MachineState& m) {
  ModeBlock& b = m.Mode;
  const ModeBlock defaults;
  // Words 11, 13-19 and 43 belong to others: the step count to program
  // memory, the return lines to execution, word 43 to nobody.
  const std::int32_t stepCount = b.StepCount;
  std::int32_t returnLines[7];
  std::copy(std::begin(b.ReturnStackLines), std::end(b.ReturnStackLines), returnLines);
  const std::int32_t reserved43 = b.Reserved43;
  b = defaults;
  b.StepCount = stepCount;
  std::copy(std::begin(returnLines), std::end(returnLines), b.ReturnStackLines);
  b.Reserved43 = reserved43;
}

// Leaves WorkerActive and WorkerLock alone, since they belong to the worker thread.
void ResetWorking(MachineState& m) {
  WorkingState& w = m.Work;
  w.ClearImagOnEntry = 0;
  w.StartNewNumber = 1;
  w.DotFlag = 0;
  w.ExponentEntry = 0;
  w.LayoutType = 0;
  w.RandomState.seed = 0;  // the table stays; the next RAN# starts from seed 1
  w.ScreenState = kCalculatorScreen;
  w.ProgramMode = false;
  w.ProgramRunning = false;
  w.SolveActive = false;
  w.IntegrateActive = false;
  w.PausePending = false;
  w.HoldExpired = false;
}

namespace {
void ClearNumber(Value& v) {
  v.re = 0.0;
  v.im = 0.0;
  // Without this a matrix descriptor would survive as a descriptor of matrix 0.
  v.tag = kTagNumber;
}
}  // namespace

void ClearStack(MachineState& m) {
  for (Value* v : {&m.T, &m.Z, &m.Y, &m.X, &m.LastX}) ClearNumber(*v);
}

void ClearRegisters(MachineState& m) {
  for (Value& r : m.Registers) ClearNumber(r);
}

void ClearImaginaryStack(MachineState& m) {
  for (Value* v : {&m.T, &m.Z, &m.Y, &m.X, &m.LastX}) v->im = 0.0;
}

// Zero dimensions empty a matrix; its old elements stay in the block.
void ClearMatrices(MachineState& m) {
  for (MatrixBlock& b : m.Matrices) {
    b.rows = 0;
    b.cols = 0;
    b.decomposed = 0;
  }
}

// A number outside 0 to 9 reads as clear and never indexes the array.
bool FlagSet(const MachineState& m, int flag) {
  return flag >= 0 && flag < kFlagCount && m.Mode.Flags[flag] != 0;
}

void SetFlag(MachineState& m, int flag) {
  if (flag < 0 || flag >= kFlagCount) return;
  // Entering complex mode starts the imaginary stack from zero.
  if (flag == kFlagComplex && !FlagSet(m, flag)) ClearImaginaryStack(m);
  m.Mode.Flags[flag] = 1;
}

void ClearFlag(MachineState& m, int flag) {
  if (flag < 0 || flag >= kFlagCount) return;
  // Tested before the write, so clearing an already clear flag 8 keeps the imaginary parts.
  if (flag == kFlagComplex && FlagSet(m, flag)) ClearImaginaryStack(m);
  m.Mode.Flags[flag] = 0;
}

// The sign is dropped before truncation: -12.7 gives 12.
double IndirectIndex(const MachineState& m) {
  return std::trunc(std::fabs(m.Registers[kRegisterI].re));
}

// Tags travel with the swap, so descriptors stay intact, but both imaginary parts are lost.
StatusCode ExchangeValues(Value& a, Value& b) {
  std::swap(a, b);
  a.im = 0.0;
  b.im = 0.0;
  return kStatusOk;
}

void SetDefaults(MachineState& m) {
  ResetModeBlock(m);
  ClearStack(m);
  ClearRegisters(m);
  ClearMatrices(m);
  ClearProgramMemory(m);
}

}  // namespace quillix
