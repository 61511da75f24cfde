/*
 * Puts the stack work around math routines, which see just their operands and a MathContext. The
 * operand functions first end the entry, so that X is complete when it is read, then pass the
 * result and a Placement to Store. Store returns on a failed status before it touches LAST X, Y or
 * X, which is what leaves the stack as it was after an error.
 */
#include "keys/frames.h"

#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/stack.h"
#include "core/state.h"

namespace quillix {
namespace {

bool Failed(MachineState& m, const MathResult& r) {
  if (r.status == kStatusOk) return false;
  ShowError(m, r.status);
  return true;
}

}  // namespace

MathContext ContextOf(const MachineState& m) {
  MathContext ctx;
  ctx.complex = FlagSet(m, kFlagComplex);
  ctx.angleMode = m.Mode.AngleMode;
  ctx.display = CurrentFormat(m);
  return ctx;
}

namespace {

// How a successful result enters the stack.
enum class Placement {
  ReplaceX,      // LAST X <- X, X <- result
  DropIntoX,     // LAST X <- X, the stack drops, X <- result
  ReplaceXAndY,  // LAST X <- X, X and Y <- results (real-mode conversions)
};

void Store(MachineState& m, const MathResult& r, Placement placement) {
  if (Failed(m, r)) return;
  NoteOverflow(m, r.overflow);
  // LAST X has to be taken while m.X still holds the old operand, so both branches come before X
  // is overwritten.
  if (placement == Placement::DropIntoX) {
    DropStack(m, true);
  } else {
    m.LastX = m.X;
  }
  m.X = r.x;
  if (placement == Placement::ReplaceXAndY) m.Y = r.y;
  ShowXAndFinish(m, kLiftEnable);
}

}  // namespace

void OneOperand(MachineState& m, UnaryFunction f) {
  TerminateEntry(m);
  Store(m, f(ContextOf(m), m.X), Placement::ReplaceX);
}

void TwoOperand(MachineState& m, BinaryFunction f) {
  TerminateEntry(m);
  Store(m, f(ContextOf(m), m.Y, m.X), Placement::DropIntoX);
}

void PercentOperand(MachineState& m, BinaryFunction f) {
  TerminateEntry(m);
  Store(m, f(ContextOf(m), m.Y, m.X), Placement::ReplaceX);
}

void ConversionOperand(MachineState& m, BinaryFunction f) {
  TerminateEntry(m);
  // The context is kept because the flag that the routine sees also decides whether r.y is stored:
  // in complex mode Y stays.
  const MathContext ctx = ContextOf(m);
  Store(m, f(ctx, m.Y, m.X), ctx.complex ? Placement::ReplaceX : Placement::ReplaceXAndY);
}

void CancelWithRedisplay(MachineState& m) {
  TerminateEntry(m);
  ShowXAndFinish(m, kLiftEnable);
}

}  // namespace quillix
