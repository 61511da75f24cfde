// The function cells of the top two rows: the letter keys A-E with their
// primary and g functions, and SIN, COS, TAN with their prefixes.
#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/stack.h"
#include "core/state.h"
#include "core/step_code.h"
#include "keys/frames.h"
#include "keys/keys.h"
#include "keys/matrix_keys.h"
#include "keys/operands.h"
#include "math/real_functions.h"
#include "program/flow_control.h"

namespace quillix {
namespace {

// The values run from 0 for A to 4 for E and are passed on as numbers to LetterOperand and
// LetterLabelCode, so the order matters.
enum Letter { kLetterA, kLetterB, kLetterC, kLetterD, kLetterE };

// USER mode counts as off while a program runs, so an unprefixed letter step computes its primary
// function instead of calling a label.
bool UserModeActive(const MachineState& m) {
  return m.Mode.UserMode != 0 && !m.Work.ProgramRunning;
}

// States in which a letter key runs its label in USER mode and otherwise its
// primary function; the prefix they hold is dropped.
bool DropsPrefixForLetter(int s) {
  switch (s) {
    case kNoPrefix:
    case kPrefixExponent:
    case kPrefixHyp:
    case kPrefixInverseHyp:
    case kPrefixMatrix:
    case kPrefixFlagTest:
    case kPrefixTest:
    case kPrefixGtoLine:
      return true;
    default:
      // A range test, which relies on the states from kPrefixFix to kPrefixSf being numbered
      // without unrelated ones in between.
      return s >= kPrefixFix && s <= kPrefixSf;
  }
}

void RunUserLabel(MachineState& m, int letter) {
  TerminateEntry(m);
  // The prefix is dropped before the call so that the labelled routine does not inherit it.
  SetPrefix(m, kNoPrefix);
  GoSubLabel(m, LetterLabelCode(letter));
}

// Decides between label, function and operand for all five letter keys. Take the A key: with USER
// off, the plain key computes the square root and f makes it the letter A; with USER on, the plain
// key calls label A and f reaches the square root. g selects the square in both modes.
void LetterKey(MachineState& m, int letter, void (*primary)(MachineState&),
               void (*gFunction)(MachineState&)) {
  const int state = m.Mode.PrefixState;
  // Only the bare f prefix changes its meaning in USER mode. Other f states, such as the one after
  // RCL f, still take the letter as their operand.
  if (IsFState(state) && !(state == kPrefixF && UserModeActive(m))) {
    LetterOperand(m, letter);
  } else if (state == kPrefixF) {
    primary(m);  // USER mode: f reaches the primary function
  } else if (state == kPrefixG) {
    gFunction(m);
  } else if (DropsPrefixForLetter(state)) {
    if (UserModeActive(m)) {
      RunUserLabel(m, letter);
    } else {
      primary(m);
    }
  } else {
    // The states left over are waiting for a letter, so the key completes them and computes
    // nothing itself.
    LetterOperand(m, letter);
  }
}

void ReciprocalPrimary(MachineState& m) {
  // Ended before the test so that X is up to date, and because MatrixInverseKey expects a finished
  // entry.
  TerminateEntry(m);
  if (IsDescriptor(m.X)) {
    MatrixInverseKey(m);
    return;
  }
  OneOperand(m, Reciprocal);
}

void ComplexFromStack(MachineState& m) {  // f I
  TerminateEntry(m);
  if (IsDescriptor(m.X)) {
    ShowError(m, kErrorDescriptor);
    return;
  }
  // Read before the drop, which replaces X with Y. With 3 in Y and 4 in X, the drop leaves 3 in X
  // and the saved 4 becomes its imaginary part, giving 3 + 4i.
  const double imaginary = m.X.re;
  DropStack(m, false);
  SetFlag(m, kFlagComplex);
  m.X.im = imaginary;
  ShowXAndFinish(m, kLiftEnable);
}

void ShowImaginaryKey(MachineState& m) {  // f (i)
  // With the complex flag set, the handler just drops the prefix, leaving entry and display alone;
  // without it, the key is an error.
  if (FlagSet(m, kFlagComplex)) {
    SetPrefix(m, kNoPrefix);
    return;
  }
  TerminateEntry(m);
  ShowError(m, kErrorIndex);
}

}  // namespace

void SqrtKey(MachineState& m) {
  // The lambdas capture nothing, so they convert to the plain function pointers that LetterKey
  // takes.
  LetterKey(
      m, kLetterA, [](MachineState& s) { OneOperand(s, SquareRoot); },
      [](MachineState& s) { OneOperand(s, Square); });
}

void ExpKey(MachineState& m) {
  LetterKey(
      m, kLetterB, [](MachineState& s) { OneOperand(s, NaturalExp); },
      [](MachineState& s) { OneOperand(s, NaturalLog); });
}

void CommonExpKey(MachineState& m) {
  LetterKey(
      m, kLetterC, [](MachineState& s) { OneOperand(s, CommonExp); },
      [](MachineState& s) { OneOperand(s, CommonLog); });
}

void PowerKey(MachineState& m) {
  LetterKey(
      m, kLetterD, [](MachineState& s) { TwoOperand(s, Power); },
      [](MachineState& s) { PercentOperand(s, Percent); });
}

void ReciprocalKey(MachineState& m) {
  LetterKey(m, kLetterE, ReciprocalPrimary,
            [](MachineState& s) { PercentOperand(s, PercentChange); });
}

void SinKey(MachineState& m) {
  switch (m.Mode.PrefixState) {
    case kPrefixF:
      // Nothing is computed here: the new prefix waits for a letter key to name the matrix. The
      // RCL cases below work the same way.
      SetPrefix(m, kPrefixDim);
      return;
    case kPrefixG:
      OneOperand(m, ArcSine);
      return;
    case kPrefixRcl:
    case kPrefixRclF:
      SetPrefix(m, kPrefixRclDim);
      return;
    case kPrefixHyp:
      OneOperand(m, HyperbolicSine);
      return;
    case kPrefixInverseHyp:
      OneOperand(m, InverseHyperbolicSine);
      return;
    default:
      OneOperand(m, Sine);
  }
}

void CosKey(MachineState& m) {
  switch (m.Mode.PrefixState) {
    case kPrefixF:
      ShowImaginaryKey(m);
      return;
    case kPrefixG:
      OneOperand(m, ArcCosine);
      return;
    case kPrefixHold:
      HoldKey(m);
      return;
    case kPrefixHyp:
      OneOperand(m, HyperbolicCosine);
      return;
    case kPrefixInverseHyp:
      OneOperand(m, InverseHyperbolicCosine);
      return;
    default:
      // The operand meaning is tried first, and the cosine follows only when IndirectOperand
      // returns false. One press therefore never both completes a prefix and replaces X.
      if (!IndirectOperand(m)) OneOperand(m, Cosine);
  }
}

void TanKey(MachineState& m) {
  switch (m.Mode.PrefixState) {
    case kPrefixF:
      ComplexFromStack(m);
      return;
    case kPrefixG:
    case kPrefixRclG:
    case kPrefixStoG:
      OneOperand(m, ArcTangent);
      return;
    case kPrefixHyp:
      OneOperand(m, HyperbolicTangent);
      return;
    case kPrefixInverseHyp:
      OneOperand(m, InverseHyperbolicTangent);
      return;
    default:
      // As with COS, a prefix that takes the index register uses up the key, and the tangent is
      // computed only if none did.
      if (!IndexRegisterOperand(m)) OneOperand(m, Tangent);
  }
}

}  // namespace quillix
