/*
 * Runs a math function as one complete key operation. The pending entry is ended first so that X
 * holds the keyed number, then the function computes from the context and the stack registers. A
 * failed status shows its message and returns before LastX or the stack takes any result; success
 * stores the result, shows X and enables the stack lift.
 */
#include "core/frames.h"

#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/stack.h"
#include "core/state.h"

namespace quillix {
namespace {

// Shows the message itself, so a caller only has to return on true.
bool Failed(MachineState& m, const MathResult& r) {
  if (r.status == kStatusOk) return false;
  ShowMessage(m, r.status, true);
  return true;
}

void Complete(MachineState& m) {
  ShowX(m);
  FinishOperation(m, 1, 1);
}

}  // namespace

MathContext ContextOf(const MachineState& m) {
  MathContext ctx;
  ctx.complex = FlagSet(m, kFlagComplex);
  ctx.angleMode = m.Mode.AngleMode;
  ctx.display = CurrentFormat(m);
  return ctx;
}

void OneOperand(MachineState& m, UnaryFunction f) {
  TerminateEntry(m);
  const MathResult r = f(ContextOf(m), m.X);
  if (Failed(m, r)) return;
  NoteOverflow(m, r.overflow);
  m.LastX = m.X;
  m.X = r.x;
  Complete(m);
}

void TwoOperand(MachineState& m, BinaryFunction f) {
  TerminateEntry(m);
  const MathResult r = f(ContextOf(m), m.Y, m.X);
  if (Failed(m, r)) return;
  NoteOverflow(m, r.overflow);
  DropStack(m, true);
  // Written after the drop, so the function's result is what remains in X.
  m.X = r.x;
  Complete(m);
}

void PercentOperand(MachineState& m, BinaryFunction f) {
  TerminateEntry(m);
  const MathResult r = f(ContextOf(m), m.Y, m.X);
  if (Failed(m, r)) return;
  NoteOverflow(m, r.overflow);
  // Y is neither dropped nor changed, so it can serve as the base again.
  m.LastX = m.X;
  m.X = r.x;
  Complete(m);
}

void ConversionOperand(MachineState& m, BinaryFunction f) {
  TerminateEntry(m);
  const MathContext ctx = ContextOf(m);
  const MathResult r = f(ctx, m.Y, m.X);
  if (Failed(m, r)) return;
  NoteOverflow(m, r.overflow);
  m.LastX = m.X;
  m.X = r.x;
  // In complex mode the result goes to X alone and Y keeps its value.
  if (!ctx.complex) m.Y = r.y;
  Complete(m);
}

void Redisplay(MachineState& m, int lift) {
  SetPrefix(m, 0);
  ShowX(m);
  FinishOperation(m, lift, 1);
}

void CancelWithRedisplay(MachineState& m) {
  TerminateEntry(m);
  Redisplay(m, 1);
}

void UnavailableFunction(MachineState& m) {
  CancelWithRedisplay(m);
}

}  // namespace quillix
