/*
 * Adds, subtracts, multiplies and divides numbers, and stores, recalls and exchanges registers.
 * The calculation returns a MathResult with a status, a value rounded to ten digits and an
 * overflow flag, and leaves the machine alone. The key handlers end number entry first, then
 * compute, and on failure show the error and return before the stack moves. On success they change
 * the stack or register and redisplay X with stack lift enabled.
 */
#include "core/arithmetic.h"

#include "core/display.h"
#include "core/entry.h"
#include "core/matrix_keys.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/rounding.h"
#include "core/stack.h"
#include "core/state.h"
#include "math/complex.h"

namespace quillix {
namespace {

// Rounds both parts; the result itself records whether either was clamped,
// so the overflow flag cannot be read before the rounding has set it.
MathResult Number(double re, double im) {
  MathResult r;
  bool overflow = false;
  r.x = MakeNumber(RoundToTenDigits(re, overflow), RoundToTenDigits(im, overflow));
  r.overflow = overflow;
  return r;
}

MathResult Failure(StatusCode status) {
  MathResult r;
  r.status = status;
  return r;
}

// The order matters: OperationOf casts a prefix offset straight to this type, so it must match the
// order of the store and recall prefix codes.
enum class Operation { Add, Subtract, Multiply, Divide };

MathResult Arithmetic(Operation op, Value y, Value x, bool complexFlag) {
  // Whole-matrix arithmetic needs the matrices themselves: ArithmeticKey
  // hands descriptors to it before they get here.
  if (IsDescriptor(y) || IsDescriptor(x)) return Failure(kErrorDescriptor);
  // With the flag off an imaginary part still held in a Value counts as zero, so it cannot leak
  // into a real result.
  const double yi = complexFlag ? y.im : 0.0;
  const double xi = complexFlag ? x.im : 0.0;
  switch (op) {
    case Operation::Add:
      return Number(RoundedSum(y.re, x.re), RoundedSum(yi, xi));
    case Operation::Subtract:
      return Number(RoundedDifference(y.re, x.re), RoundedDifference(yi, xi));
    case Operation::Multiply:
      // For y = 1+2i and x = 3+4i this gives 3 - 8 = -5 and 6 + 4 = 10.
      return Number(x.re * y.re - xi * yi, yi * x.re + xi * y.re);
    case Operation::Divide: {
      // Uses xi, not x.im, so in real mode a divisor of 0 is refused even if its imaginary part is
      // not 0.
      if (x.re == 0.0 && xi == 0.0) return Failure(kErrorMath);
      if (!complexFlag) return Number(y.re / x.re, 0.0);
      MathResult r;
      r.x = RoundComplex(ComplexDivide(y, x), r.overflow);
      return r;
    }
  }
  // Reached only when op holds none of the four values, since each case returns.
  return Failure(kErrorMath);
}

// The state must be a store or recall arithmetic prefix; kPrefixRclAdd + 2, for example, gives
// Multiply.
Operation OperationOf(int state) {
  const int offset = IsStoArithmetic(state) ? state - kPrefixStoAdd : state - kPrefixRclAdd;
  return static_cast<Operation>(offset);
}

}  // namespace

MathResult ArithmeticAdd(Value y, Value x, bool c) {
  return Arithmetic(Operation::Add, y, x, c);
}
MathResult ArithmeticSubtract(Value y, Value x, bool c) {
  return Arithmetic(Operation::Subtract, y, x, c);
}
MathResult ArithmeticMultiply(Value y, Value x, bool c) {
  return Arithmetic(Operation::Multiply, y, x, c);
}
MathResult ArithmeticDivide(Value y, Value x, bool c) {
  return Arithmetic(Operation::Divide, y, x, c);
}

// The register is the left operand: 10 in the register and 3 in X leave 7 after a subtraction. It
// is written only once the operation has succeeded, so an error keeps its old content.
StatusCode StoreRegister(MachineState& m, int state, int index, Value x) {
  Value& r = m.Registers[index];
  if (!IsStoArithmetic(state)) {
    r.re = x.re;
    r.im = 0.0;
    r.tag = x.tag;  // a matrix descriptor can be stored
    return kStatusOk;
  }
  if (IsDescriptor(x) || IsDescriptor(r)) return kErrorDescriptor;
  const Operation op = OperationOf(state);
  const MathResult result = Arithmetic(op, r, x, false);
  if (result.status != kStatusOk) return result.status;
  NoteOverflow(m, result.overflow);
  r = result.x;
  return kStatusOk;
}

// Here X is the left operand, the reverse of StoreRegister: X = 10 and a register of 3 give 7. The
// machine is const, so RecallKey has to apply the result.
MathResult RecallRegister(const MachineState& m, int state, int index, Value x) {
  const Value& r = m.Registers[index];
  if (!IsRclArithmetic(state)) {
    MathResult result;
    result.x = MakeNumber(r.re);
    result.x.tag = r.tag;
    return result;
  }
  if (IsDescriptor(x) || IsDescriptor(r)) return Failure(kErrorDescriptor);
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
  // The result is already held in r, so it can go into X after the drop has moved the operands.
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
  // A plain recall pushes a new X, while recall arithmetic replaces X in place. Only the real part
  // and tag are copied below.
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
