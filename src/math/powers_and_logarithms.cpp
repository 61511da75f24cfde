/*
 * Computes square roots, squares, exponentials, logarithms, reciprocals and general powers, in
 * real or complex mode. Descriptors are turned away first, then complex mode passes the arguments
 * on, and only what remains meets the real domain checks. Moving those checks ahead of the mode
 * test would refuse negative arguments that the complex routines can answer.
 */
#include <cmath>

#include "math/complex_functions.h"
#include "math/real_functions.h"
#include "math/result_builders.h"

namespace quillix {

MathResult SquareRoot(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexSquareRoot(x);
  if (x.re < 0) return Failure(kErrorMath);
  return RealResult(std::sqrt(x.re));
}

MathResult Square(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexSquare(x);
  return RealResult(x.re * x.re);
}

MathResult NaturalExp(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexExponential(x);
  return RealResult(std::exp(x.re));
}

MathResult NaturalLog(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexNaturalLog(x);
  // Zero is refused along with the negatives, whereas the complex logarithm refuses zero alone.
  if (x.re <= 0) return Failure(kErrorMath);
  return RealResult(std::log(x.re));
}

MathResult CommonExp(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexCommonExponential(x);
  // Raising 10 directly keeps a rounded ln 10 out of the exponent.
  return RealResult(std::pow(10.0, x.re));
}

MathResult CommonLog(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexCommonLog(x);
  if (x.re <= 0) return Failure(kErrorMath);
  return RealResult(std::log10(x.re));
}

MathResult Reciprocal(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexReciprocal(x);
  if (x.re == 0.0) return Failure(kErrorMath);
  return RealResult(1.0 / x.re);
}

// A negative base has a real power only for an integral exponent, whose
// parity the library's power function turns into the sign.
MathResult Power(const MathContext& ctx, Value y, Value x) {
  if (AnyDescriptor(y, x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexPower(y, x);
  const double base = y.re, exponent = x.re;
  // (-8)^3 passes and gives -512; (-8)^0.5 stops here, and so does (-8)^0.3333333333, since a
  // rounded third is not an integer.
  if (base < 0 && !IsInteger(exponent)) return Failure(kErrorMath);
  // The library would return 1 for 0^0 and an infinity for 0^-1; both are errors here, as they are
  // in ComplexPower.
  if (base == 0.0 && exponent <= 0) return Failure(kErrorMath);
  return RealResult(std::pow(base, exponent));
}

}  // namespace quillix
