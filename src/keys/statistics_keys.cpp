/*
 * Connects the statistics keys to routines that work on a copy of the sum registers. Each key ends
 * digit entry and checks for an error before it writes a register or the stack, so a failure
 * leaves both as they were. Σ+ and Σ- write the sums back; the other functions that compute an
 * answer only read them.
 */
#include "keys/statistics_keys.h"

#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/state.h"
#include "math/statistics.h"

namespace quillix {
namespace {

// The sums lie in consecutive registers from kFirstSumRegister, in the order that kSumN, kSumX and
// kSumY index.
StatRegisters StatRegistersOf(const MachineState& m) {
  StatRegisters sums;
  for (int i = 0; i < kSumRegisterCount; ++i) sums[i] = m.Registers[kFirstSumRegister + i];
  return sums;
}

// Returns true once the message is shown; the caller must then return at once, without
// redisplaying X.
bool Failed(MachineState& m, StatusCode status) {
  if (status == kStatusOk) return false;
  ShowError(m, status);
  return true;
}

void ChangeSumsKey(MachineState& m, SumsResult (*change)(const StatRegisters&, Value, Value)) {
  TerminateEntry(m);
  const SumsResult r = change(StatRegistersOf(m), m.Y, m.X);
  if (Failed(m, r.status)) return;
  NoteOverflow(m, r.overflow);
  for (int i = 0; i < kSumRegisterCount; ++i) m.Registers[kFirstSumRegister + i] = r.sums[i];
  // LAST X must be saved before the count n replaces X.
  m.LastX = m.X;
  m.X = MakeNumber(r.sums[kSumN].re);
  ShowXAndFinish(m, kLiftDisable);  // as after ENTER: the next number replaces n
}

// x-bar, s and L.R.: the y answer goes up to Y, the x answer into X; LAST X
// stays.
void TwoAnswersKey(MachineState& m, MathResult (*evaluate)(const StatRegisters&)) {
  TerminateEntry(m);
  const MathResult r = evaluate(StatRegistersOf(m));
  if (Failed(m, r.status)) return;
  NoteOverflow(m, r.overflow);
  // The y answer is written first, so the second lift carries it up to Y.
  LiftStack(m);
  m.X = r.y;
  LiftStack(m);
  m.X = r.x;
  ShowXAndFinish(m, kLiftEnable);
}

void ClearNumber(Value& v) {
  v.re = 0.0;
  v.im = 0.0;
  v.tag = kTagNumber;  // `reserved` is left alone
}

}  // namespace

void AccumulateKey(MachineState& m) {
  ChangeSumsKey(m, AccumulatePair);
}

void RemoveKey(MachineState& m) {
  ChangeSumsKey(m, RemovePair);
}

void MeansKey(MachineState& m) {
  TwoAnswersKey(m, Means);
}

void StandardDeviationsKey(MachineState& m) {
  TwoAnswersKey(m, StandardDeviations);
}

void LinearRegressionKey(MachineState& m) {
  TwoAnswersKey(m, LinearRegression);
}

void EstimateKey(MachineState& m) {
  TerminateEntry(m);
  const MathResult r = EstimateAndCorrelation(StatRegistersOf(m), m.X);
  if (Failed(m, r.status)) return;
  NoteOverflow(m, r.overflow);
  m.LastX = m.X;
  // The lift leaves the old X in Y, where r.y then overwrites it; LAST X keeps the copy.
  LiftStack(m);
  m.Y = r.y;
  m.X = r.x;
  ShowXAndFinish(m, kLiftEnable);
}

void RecallSumsKey(MachineState& m) {
  TerminateEntry(m);
  const Value& sumX = m.Registers[kFirstSumRegister + kSumX];
  const Value& sumY = m.Registers[kFirstSumRegister + kSumY];
  if (IsDescriptor(sumX) || IsDescriptor(sumY)) {
    ShowError(m, kErrorDescriptor);
    return;
  }
  // Both sums are checked before the first lift. With Σx 6 and Σy 9, X ends as 6 and Y as 9.
  LiftStack(m);
  m.X.re = sumY.re;
  m.X.tag = sumY.tag;
  LiftStack(m);
  m.X.re = sumX.re;
  m.X.tag = sumX.tag;
  m.Mode.EntryState = kComputed;
  ShowXAndFinish(m, kLiftEnable);
}

void ClearSumsKey(MachineState& m) {
  TerminateEntry(m);
  // Resetting the tag also turns a stored matrix descriptor back into a plain zero.
  for (int i = 0; i < kSumRegisterCount; ++i) ClearNumber(m.Registers[kFirstSumRegister + i]);
  ClearStack(m);
  ShowXAndFinish(m, kLiftUnchanged);
}

}  // namespace quillix
