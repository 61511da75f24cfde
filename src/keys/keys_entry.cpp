// The number-entry cells: ".", CHS, EEX, the back-arrow and ENTER.
#include <algorithm>

#include "base/rounding.h"
#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/stack.h"
#include "core/state.h"
#include "keys/clipboard.h"
#include "keys/frames.h"
#include "keys/keys.h"
#include "keys/special_keys.h"
#include "keys/statistics_keys.h"
#include "math/random_numbers.h"
#include "math/real_functions.h"

namespace quillix {
namespace {

// The largest ten-digit value below 1, used as a ceiling because rounding a draw to ten digits can
// carry it up to 1.
constexpr double kLargestDraw = 0.9999999999;

}  // namespace
namespace {

// DotKey cancels in these two states. ChsKey and EexKey name the same pair as case labels, so a
// change here has to be repeated there.
bool IsTestState(int s) {
  return s == kPrefixFlagTest || s == kPrefixTest;
}

void RecallPi(MachineState& m) {
  TerminateEntry(m);
  LiftStack(m);
  m.X = PiValue();
  ShowXAndFinish(m, kLiftEnable);
}

void RecallResult(MachineState& m) {
  TerminateEntry(m);
  LiftStack(m);
  // X receives a descriptor that names the result matrix, not a copy of its elements. StoreResult
  // is the inverse and reads the index back from the descriptor's real part.
  m.X = MakeDescriptor(m.Mode.ResultMatrix);
  m.Mode.EntryState = kComputed;
  ShowXAndFinish(m, kLiftEnable);
}

void StoreResult(MachineState& m) {
  TerminateEntry(m);
  // A plain number is refused before anything is written, so the previous result matrix stays
  // designated after the error.
  if (!IsDescriptor(m.X)) {
    ShowError(m, kErrorMatrixArgument);
    return;
  }
  m.Mode.ResultMatrix = static_cast<int>(m.X.re);
  ShowXAndFinish(m, kLiftEnable);
}

// RAN#: a new number lifted into X, and a copy kept for RCL RAN#.
void RandomNumberKey(MachineState& m) {
  TerminateEntry(m);
  LiftStack(m);
  // Every stored number has ten digits; the draw keeps its own full
  // precision inside the generator.
  bool overflow = false;
  // A draw of 0.99999999997 would round to 1.0, and the minimum brings it back to 0.9999999999, so
  // X stays below 1.
  m.X = MakeNumber(
      std::min(RoundToTenDigits(NextRandom(m.Work.RandomState), overflow), kLargestDraw));
  // Saved after rounding and clamping, so RCL RAN# returns the digits that were shown and not the
  // generator's longer value.
  m.Work.RandomRecall = m.X;
  ShowXAndFinish(m, kLiftEnable);
}

// STO RAN#: X stays; the generator restarts from the seed X names.
void StoreRandomSeedKey(MachineState& m) {
  TerminateEntry(m);
  const RandomSeed seed = SeedFromValue(m.X);
  // The status is tested before Reseed, so a value that cannot serve as a seed leaves both the
  // generator and the recall copy as they were.
  if (seed.status != kStatusOk) {
    ShowError(m, seed.status);
    return;
  }
  Reseed(m.Work.RandomState, seed.seed);
  Value& recall = m.Work.RandomRecall;
  recall.re = seed.recall;
  recall.im = 0.0;
  recall.tag = kTagNumber;  // `reserved` is left alone
  ShowXAndFinish(m, kLiftEnable);
}

// RCL RAN#: overwrites X without a lift; X's imaginary part stays.
void RecallRandomKey(MachineState& m) {
  TerminateEntry(m);
  m.X.re = m.Work.RandomRecall.re;
  m.X.tag = m.Work.RandomRecall.tag;
  ShowXAndFinish(m, kLiftEnable);
}

}  // namespace

void DotKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (IsFState(state)) {
    EstimateKey(m);
  } else if (state == kPrefixG || state == kPrefixStoG) {
    StandardDeviationsKey(m);
  } else if (state == kPrefixRclG) {
    SpecialKeystroke(m, SpecialKey::Dot);
  } else if (state == kPrefixExponent) {
    // An exponent has no fractional part, so the point is ignored and the exponent entry goes on.
    return;
  } else if (IsTestState(state)) {
    CancelWithRedisplay(m);
  } else if (AcceptsDot(state)) {
    // Only the flag is set. The prefix stays pending, and the key that completes it finds DotFlag
    // at 1.
    m.Work.DotFlag = 1;
  } else {
    EnterDecimalPoint(m);
  }
}

void ChsKey(MachineState& m) {
  switch (m.Mode.PrefixState) {
    case kNoPrefix:
      ChangeSign(m);
      return;
    case kPrefixF:
      SetPrefix(m, kPrefixMatrix);
      return;
    case kPrefixG:
    case kPrefixStoG:
      OneOperand(m, AbsoluteValue);
      return;
    case kPrefixRcl:
      SetPrefix(m, kPrefixRclMatrix);
      return;
    case kPrefixSto:
      SetPrefix(m, kPrefixStoMatrix);
      return;
    case kPrefixRclG:
      SpecialKeystroke(m, SpecialKey::Chs);
      return;
    case kPrefixExponent:
      ChangeExponentSign(m);
      return;
    // GTO CHS begins a line number. Value and digit count both start from zero, so digits of an
    // earlier line number cannot mix with the new ones.
    case kPrefixGto:
      SetPrefix(m, kPrefixGtoLine);
      m.Work.LineNumberValue = 0;
      m.Work.LineDigitCount = 0;
      return;
    case kPrefixFlagTest:
    case kPrefixTest:
      CancelWithRedisplay(m);
      return;
    // Any other pending prefix is dropped without touching the sign of X; a second press then
    // finds no prefix and changes the sign.
    default:
      SetPrefix(m, kNoPrefix);
  }
}

void EexKey(MachineState& m) {
  switch (m.Mode.PrefixState) {
    case kPrefixF:
      SetPrefix(m, kPrefixResult);
      return;
    case kPrefixG:
    case kPrefixRclG:
    case kPrefixStoG:
      RecallPi(m);
      return;
    case kPrefixRcl:
    case kPrefixRclF:
      RecallResult(m);
      return;
    case kPrefixSto:
    case kPrefixStoF:
      StoreResult(m);
      return;
    case kPrefixExponent:
      return;
    case kPrefixFlagTest:
    case kPrefixTest:
      CancelWithRedisplay(m);
      return;
    // Unlike in ChsKey, the default covers both the unprefixed key and the remaining prefixes:
    // they all go on to exponent entry.
    default:
      EnterExponent(m);
  }
}

void CopyXKey(MachineState& m) {
  // Ending the entry first means that X holds the finished number when it is copied.
  TerminateEntry(m);
  CopyX(m);
  ShowXAndFinish(m, kLiftUnchanged);
}

void BackArrowKey(MachineState& m) {
  switch (m.Mode.PrefixState) {
    case kNoPrefix:
      BackArrow(m);
      return;
    case kPrefixRclG:
      PasteX(m);  // ends the entry itself, and only when there is a number
      return;
    case kPrefixStoG:
      CopyXKey(m);
      return;
    case kPrefixExponent:
      ExponentBackArrow(m);
      return;
    // HoldKey only arms a timer and leaves the display alone, so its present text remains until
    // EndDisplayHold shows X again.
    case kPrefixHold:
      HoldKey(m);
      return;
    default:
      ClearXKey(m);
  }
}

void EnterCellKey(MachineState& m) {
  TerminateEntry(m);
  // Read after TerminateEntry, so the branches follow the state which that call leaves behind.
  const int state = m.Mode.PrefixState;
  if (IsGState(state)) {
    // This compares positions in the prefix numbering: kPrefixExponent and the states above it, g
    // states excepted, act as plain ENTER. Unmatched states below it reach the final branch and
    // reseed the generator, so where a new prefix is numbered decides what ENTER does with it.
    LastXKey(m);
  } else if (state == kNoPrefix || state >= kPrefixExponent) {
    EnterKey(m);
  } else if (state == kPrefixF) {
    RandomNumberKey(m);
  } else if (state == kPrefixRcl || state == kPrefixRclF) {
    RecallRandomKey(m);
  } else {
    StoreRandomSeedKey(m);  // STO, STO f
  }
}

}  // namespace quillix
