#include "math/arithmetic.h"

#include "base/rounding.h"
#include "math/complex.h"
#include "math/result_builders.h"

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

// A real result: its imaginary part is the 0 that rounding 0 gives.
MathResult RealNumber(double re) {
  MathResult r;
  bool overflow = false;
  r.x = MakeNumber(RoundToTenDigits(re, overflow), 0.0);
  r.overflow = overflow;
  return r;
}

}  // namespace

MathResult RealSum(Value y, Value x) {
  return RealNumber(RoundedSum(y.re, x.re));
}

MathResult RealDifference(Value y, Value x) {
  return RealNumber(RoundedDifference(y.re, x.re));
}

// The complex formula with both imaginary parts 0, operation for operation,
// so that a product that overflows gives the same imaginary part.
MathResult RealProduct(Value y, Value x) {
  constexpr double xi = 0.0;
  constexpr double yi = 0.0;
  return Number(x.re * y.re - xi * yi, yi * x.re + xi * y.re);
}

MathResult RealQuotient(Value y, Value x) {
  if (x.re == 0.0) return Failure(kErrorMath);
  return RealNumber(y.re / x.re);
}

MathResult Arithmetic(ArithmeticOperation op, Value y, Value x, bool complexFlag) {
  // Whole-matrix arithmetic needs the matrices themselves: ArithmeticKey
  // hands descriptors to it before they get here.
  if (IsDescriptor(y) || IsDescriptor(x)) return Failure(kErrorDescriptor);
  // Outside complex mode the imaginary halves are 0 + 0 and 0 - 0.
  if (!complexFlag) {
    switch (op) {
      case ArithmeticOperation::Add:
        return RealSum(y, x);
      case ArithmeticOperation::Subtract:
        return RealDifference(y, x);
      case ArithmeticOperation::Multiply:
        return RealProduct(y, x);
      case ArithmeticOperation::Divide:
        return RealQuotient(y, x);
    }
  }
  const double yi = y.im;
  const double xi = x.im;
  switch (op) {
    case ArithmeticOperation::Add:
      return Number(RoundedSum(y.re, x.re), RoundedSum(yi, xi));
    case ArithmeticOperation::Subtract:
      return Number(RoundedDifference(y.re, x.re), RoundedDifference(yi, xi));
    case ArithmeticOperation::Multiply:
      return Number(x.re * y.re - xi * yi, yi * x.re + xi * y.re);
    case ArithmeticOperation::Divide: {
      if (x.re == 0.0 && xi == 0.0) return Failure(kErrorMath);
      MathResult r;
      r.x = RoundComplex(ComplexDivide(y, x), r.overflow);
      return r;
    }
  }
  return Failure(kErrorMath);
}

MathResult ArithmeticAdd(Value y, Value x, bool c) {
  return Arithmetic(ArithmeticOperation::Add, y, x, c);
}
MathResult ArithmeticSubtract(Value y, Value x, bool c) {
  return Arithmetic(ArithmeticOperation::Subtract, y, x, c);
}
MathResult ArithmeticMultiply(Value y, Value x, bool c) {
  return Arithmetic(ArithmeticOperation::Multiply, y, x, c);
}
MathResult ArithmeticDivide(Value y, Value x, bool c) {
  return Arithmetic(ArithmeticOperation::Divide, y, x, c);
}

}  // namespace quillix
