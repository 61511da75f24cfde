/*
 * Moves values among X, Y, Z, T and LastX. The plain moves touch nothing else, while the key
 * handlers first end the number being keyed, then move, then show X and choose whether the next
 * number lifts the stack or overwrites X.
 */
#include "core/stack.h"

#include <utility>

#include "core/display.h"
#include "core/entry.h"
#include "core/state.h"

namespace quillix {

void DropStack(MachineState& m, bool saveLastX) {
  if (saveLastX) m.LastX = m.X;
  m.X = m.Y;
  m.Y = m.Z;
  m.Z = m.T;  // T stays: it is duplicated into Z
}

// With X=1, Y=2, Z=3, T=4 the result is X=2, Y=3, Z=4, T=1.
void RollDown(MachineState& m) {
  const Value oldX = m.X;
  m.X = m.Y;
  m.Y = m.Z;
  m.Z = m.T;
  m.T = oldX;
}

void RollUp(MachineState& m) {
  const Value oldT = m.T;
  m.T = m.Z;
  m.Z = m.Y;
  m.Y = m.X;
  m.X = oldT;
}

void EnterKey(MachineState& m) {
  TerminateEntry(m);
  // The copy in Y keeps X's imaginary part; the next number overwrites X.
  m.Work.StackLift = kLiftEnable;
  m.Work.ClearImagOnEntry = 0;
  LiftStack(m);
  // The next number replaces X: 5 ENTER 3 leaves 5 in Y.
  ShowXAndFinish(m, kLiftDisable);
}

void LastXKey(MachineState& m) {
  TerminateEntry(m);
  LiftStack(m);
  m.X = m.LastX;
  ShowXAndFinish(m, kLiftEnable);
}

namespace {
void MoveStack(MachineState& m, void (*move)(MachineState&)) {
  TerminateEntry(m);
  move(m);
  m.Mode.EntryState = kComputed;
  ShowXAndFinish(m, kLiftEnable);
}
}  // namespace

void RollDownKey(MachineState& m) {
  MoveStack(m, RollDown);
}
void RollUpKey(MachineState& m) {
  MoveStack(m, RollUp);
}
void ExchangeXYKey(MachineState& m) {
  MoveStack(m, [](MachineState& s) { std::swap(s.X, s.Y); });
}

}  // namespace quillix
