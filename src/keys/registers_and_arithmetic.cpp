/*
 * Moves values between X and the numbered registers, and applies + - x / to a register and X or to
 * Y and X. StoreRegister and RecallRegister compute and leave the stack to their callers; the key
 * functions end digit entry, call them, then either show the error and stop or commit and
 * redisplay X. StoreKey and RecallKey read the pending prefix to choose the plain or arithmetic
 * form, so it must still be set when they run.
 */
#include "keys/registers_and_arithmetic.h"

#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/stack.h"
#include "core/state.h"
#include "keys/matrix_keys.h"
#include "math/arithmetic.h"
#include "math/result_builders.h"

namespace quillix {
namespace {

// The cast needs each group of four prefix codes to be consecutive and in the order of
// ArithmeticOperation: kPrefixStoAdd + 2 gives 2, Multiply.
ArithmeticOperation OperationOf(int state) {
  const int offset = IsStoArithmetic(state) ? state - kPrefixStoAdd : state - kPrefixRclAdd;
  return static_cast<ArithmeticOperation>(offset);
}

}  // namespace

StatusCode StoreRegister(MachineState& m, int state, int index, Value x) {
  Value& r = m.Registers[index];
  if (!IsStoArithmetic(state)) {
    r.re = x.re;
    r.im = 0.0;
    r.tag = x.tag;  // a matrix descriptor can be stored
    return kStatusOk;
  }
  if (IsDescriptor(x) || IsDescriptor(r)) return kErrorDescriptor;
  const ArithmeticOperation op = OperationOf(state);
  // The register is the left operand: 10 in it and 4 in X leave 6 after a subtraction.
  const MathResult result = Arithmetic(op, r, x, false);
  if (result.status != kStatusOk) return result.status;
  NoteOverflow(m, result.overflow);
  r = result.x;
  return kStatusOk;
}

MathResult RecallRegister(const MachineState& m, int state, int index, Value x) {
  const Value& r = m.Registers[index];
  if (!IsRclArithmetic(state)) {
    MathResult result;
    result.x = MakeNumber(r.re);
    result.x.tag = r.tag;
    return result;
  }
  if (IsDescriptor(x) || IsDescriptor(r)) return Failure(kErrorDescriptor);
  // Here X is the left operand, the reverse of a store.
  return Arithmetic(OperationOf(state), x, r, false);
}

void ArithmeticKey(MachineState& m, MathResult (*operation)(Value, Value, bool)) {
  TerminateEntry(m);
  if (IsDescriptor(m.Y) || IsDescriptor(m.X)) {
    MatrixArithmeticKey(m, operation);
    return;
  }
  const MathResult r = operation(m.Y, m.X, FlagSet(m, kFlagComplex));
  if (r.status != kStatusOk) {
    ShowError(m, r.status);
    return;
  }
  NoteOverflow(m, r.overflow);
  // The result is written after the drop, which would otherwise overwrite it.
  DropStack(m, true);
  m.X = r.x;
  ShowXAndFinish(m, kLiftEnable);
}

void StoreKey(MachineState& m, int index) {
  TerminateEntry(m);
  const StatusCode status = StoreRegister(m, m.Mode.PrefixState, index, m.X);
  // A failed store must leave its message visible, so X is not redisplayed.
  if (status != kStatusOk) {
    ShowError(m, status);
    return;
  }
  ShowXAndFinish(m, kLiftEnable);
}

void RecallKey(MachineState& m, int index) {
  TerminateEntry(m);
  const int state = m.Mode.PrefixState;
  const MathResult r = RecallRegister(m, state, index, m.X);
  if (r.status != kStatusOk) {
    ShowError(m, r.status);
    return;
  }
  NoteOverflow(m, r.overflow);
  // Recall arithmetic replaces X in place, so only a plain recall pushes the old X up.
  if (!IsRclArithmetic(state)) LiftStack(m);
  m.X.re = r.x.re;
  m.X.tag = r.x.tag;
  m.Mode.EntryState = kComputed;
  ShowXAndFinish(m, kLiftEnable);
}

void ExchangeRegisterKey(MachineState& m, int index) {
  TerminateEntry(m);
  ExchangeValues(m.Registers[index], m.X);
  m.Mode.EntryState = kComputed;
  ShowXAndFinish(m, kLiftEnable);
}

}  // namespace quillix
