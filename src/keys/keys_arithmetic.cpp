// The four arithmetic cells: the operations, register arithmetic prefixes,
// SOLVE/INTGRL and the tests.
#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/state.h"
#include "keys/frames.h"
#include "keys/keys.h"
#include "keys/matrix_keys.h"
#include "keys/registers_and_arithmetic.h"
#include "keys/special_keys.h"
#include "math/arithmetic.h"
#include "math/gamma.h"
#include "program/flow_control.h"

namespace quillix {
namespace {

void SwapRealAndImaginary(MachineState& m) {
  TerminateEntry(m);
  if (IsDescriptor(m.X)) {
    ShowError(m, kErrorDescriptor);
    return;
  }
  SetFlag(m, kFlagComplex);
  std::swap(m.X.re, m.X.im);
  ShowXAndFinish(m, kLiftEnable);
}

// The prefixes every arithmetic key shares: RCL and STO arithmetic, the
// hold state. Returns true when the key was consumed.
bool RegisterArithmeticPrefix(MachineState& m, int offset) {
  switch (m.Mode.PrefixState) {
    case kPrefixRcl:
      SetPrefix(m, kPrefixRclAdd + offset);
      return true;
    case kPrefixSto:
      SetPrefix(m, kPrefixStoAdd + offset);
      return true;
    case kPrefixHold:
      HoldKey(m);
      return true;
    default:
      return false;
  }
}

// A descriptor in X turns f Py,x and g Cy,x into the transforms between the
// partitioned and the complex form of a complex matrix (ToPartitionedForm,
// ToComplexForm), which belong to the matrix operations and are not in this
// build yet.
// toComplexForm: g Cy,x (ToComplexForm), else f Py,x (ToPartitionedForm).
constexpr int kAddOffset = 0;
constexpr int kSubtractOffset = 1;
constexpr int kMultiplyOffset = 2;
constexpr int kDivideOffset = 3;

}  // namespace

void DivideKey(MachineState& m) {
  if (RegisterArithmeticPrefix(m, kDivideOffset)) return;
  const int state = m.Mode.PrefixState;
  if (IsFState(state)) {
    SetPrefixClearingDot(m, kPrefixSolve);
  } else if (state == kPrefixG || state == kPrefixStoG) {
    TestXLessOrEqualY(m);
  } else if (state == kPrefixRclG) {
    SpecialKeystroke(m, SpecialKey::Divide);
  } else {
    ArithmeticKey(m, ArithmeticDivide);
  }
}

void MultiplyKey(MachineState& m) {
  if (RegisterArithmeticPrefix(m, kMultiplyOffset)) return;
  const int state = m.Mode.PrefixState;
  if (state == kPrefixF) {
    SetPrefixClearingDot(m, kPrefixIntegrate);
  } else if (state == kPrefixG) {
    TestXIsZero(m);
  } else if (state == kPrefixRclG) {
    SetPrefix(m, kNoPrefix);
  } else {
    ArithmeticKey(m, ArithmeticMultiply);
  }
}

void SubtractKey(MachineState& m) {
  if (RegisterArithmeticPrefix(m, kSubtractOffset)) return;
  const int state = m.Mode.PrefixState;
  if (IsFState(state)) {
    SwapRealAndImaginary(m);
  } else if (state == kPrefixG || state == kPrefixStoG) {
    SetPrefix(m, kPrefixTest);
  } else if (state == kPrefixRclG) {
    SpecialKeystroke(m, SpecialKey::Minus);
  } else {
    ArithmeticKey(m, ArithmeticSubtract);
  }
}

void AddKey(MachineState& m) {
  if (RegisterArithmeticPrefix(m, kAddOffset)) return;
  const int state = m.Mode.PrefixState;
  if (IsFState(state) || state == kPrefixG || state == kPrefixStoG) {
    // A descriptor in X changes the matrix's form; numbers count.
    const bool permutations = IsFState(state);
    if (!FormTransformKey(m, permutations)) {
      TwoOperand(m, permutations ? Permutations : Combinations);
    }
  } else if (state == kPrefixRclG) {
    SpecialKeystroke(m, SpecialKey::Plus);
  } else {
    ArithmeticKey(m, ArithmeticAdd);
  }
}

}  // namespace quillix
