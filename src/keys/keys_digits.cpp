// The digit keys 0-9: entry digits, register and label operands, and their
// shifted functions.
#include "core/display.h"
#include "core/entry.h"
#include "core/keytable.h"
#include "core/prefix.h"
#include "core/state.h"
#include "keys/frames.h"
#include "keys/keys.h"
#include "keys/matrix_keys.h"
#include "keys/operands.h"
#include "keys/statistics_keys.h"
#include "math/gamma.h"
#include "math/real_functions.h"

namespace quillix {
namespace {

using Action = void (*)(MachineState&);

// Changing the mode computes nothing, so the stack lift stays as the previous key left it, unlike
// in the frames, which enable it.
void SetAngleMode(MachineState& m, int mode) {
  TerminateEntry(m);
  m.Mode.AngleMode = mode;
  ShowXAndFinish(m, kLiftUnchanged);
}

// Routes of one digit under the f and g prefixes.
struct DigitRoute {
  Action f;
  Action g;
};

// Indexed by the digit on the key, so the entries must stay in order from 0 to 9. Entry 7, for
// example, holds FIX for f and degrees for g. Entries that only set a prefix leave the work to the
// next key.
const DigitRoute kDigitRoutes[10] = {
    {[](MachineState& m) { OneOperand(m, Factorial); }, MeansKey},
    {[](MachineState& m) { ConversionOperand(m, PolarToRectangular); },
     [](MachineState& m) { ConversionOperand(m, RectangularToPolar); }},
    {[](MachineState& m) { OneOperand(m, ToHoursMinutesSeconds); },
     [](MachineState& m) { OneOperand(m, ToHours); }},
    {[](MachineState& m) { OneOperand(m, ToRadians); },
     [](MachineState& m) { OneOperand(m, ToDegrees); }},
    {[](MachineState& m) { SetPrefixClearingDot(m, kPrefixExchange); },
     [](MachineState& m) { SetPrefix(m, kPrefixSf); }},
    {[](MachineState& m) { SetPrefixClearingDot(m, kPrefixDse); },
     [](MachineState& m) { SetPrefix(m, kPrefixCf); }},
    {[](MachineState& m) { SetPrefixClearingDot(m, kPrefixIsg); },
     [](MachineState& m) { SetPrefix(m, kPrefixFlagTest); }},
    {[](MachineState& m) { SetPrefix(m, kPrefixFix); },
     [](MachineState& m) { SetAngleMode(m, kAngleDeg); }},
    {[](MachineState& m) { SetPrefix(m, kPrefixSci); },
     [](MachineState& m) { SetAngleMode(m, kAngleRad); }},
    {[](MachineState& m) { SetPrefix(m, kPrefixEng); },
     [](MachineState& m) { SetAngleMode(m, kAngleGrad); }},
};

bool XIsFifteen(MachineState& m) {
  // The entry is ended before the comparison, so that a 15 still being keyed counts. This happens
  // whatever the answer is.
  TerminateEntry(m);
  return m.X.re == 15.0;
}

// Digits 0 and 1 are finished here; 2 to 9 go on to MatrixFunctionKey. The caller has already
// ended the entry.
void MatrixDigit(MachineState& m, int digit) {
  if (digit == 0) {
    ClearMatrices(m);
    ShowXAndFinish(m, kLiftEnable);
  } else if (digit == 1) {
    // R0 and R1 hold the row and column of the matrix element, so this goes back to row 1, column
    // 1.
    m.Registers[0] = MakeNumber(1.0);
    m.Registers[1] = MakeNumber(1.0);
    ShowXAndFinish(m, kLiftEnable);
  } else {
    MatrixFunctionKey(m, digit);
  }
}

}  // namespace

void DigitKey(MachineState& m) {
  // OnKeyRelease stores the released cell here just before it calls the handler.
  const int digit = LabelDigit(m.Work.CurrentCell);
  const int state = m.Mode.PrefixState;
  if (IsFState(state)) {
    kDigitRoutes[digit].f(m);
  } else if (state == kPrefixRclG && (digit == 2 || (digit == 1 && XIsFifteen(m)))) {
    // These two sequences belong to the special keystrokes and do nothing.
    CancelWithRedisplay(m);
  } else if (IsGState(state)) {
    // RCL g 1 gets as far as this test when X is not 15, with the entry already ended by
    // XIsFifteen.
    kDigitRoutes[digit].g(m);
  } else if (state == kPrefixMatrix) {
    TerminateEntry(m);
    MatrixDigit(m, digit);
  } else if (state == kPrefixHold) {
    HoldKey(m);
  } else {
    // What remains is a digit with no prefix, or one that completes a prefix waiting for an
    // operand. The entry is not ended here, since the digit may belong to the number being keyed.
    DigitOperand(m, digit);
  }
}

}  // namespace quillix
