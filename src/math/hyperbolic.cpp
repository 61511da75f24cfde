/*
 * Evaluates the hyperbolic functions and their inverses on the real part of X, or hands the whole
 * number to the complex routines when the context selects complex mode. Each function rejects a
 * descriptor first, because the complex routines leave that check to their callers, then chooses
 * the mode, and applies real domain limits last.
 */
#include <cmath>

#include "math/complex_functions.h"
#include "math/real_functions.h"
#include "math/result_builders.h"

namespace quillix {
namespace {

constexpr double kPole = 1e100;

}  // namespace

MathResult HyperbolicSine(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexHyperbolicSine(x);
  return RealResult(std::sinh(x.re));
}

MathResult HyperbolicCosine(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexHyperbolicCosine(x);
  return RealResult(std::cosh(x.re));
}

MathResult HyperbolicTangent(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexHyperbolicTangent(x);
  return RealResult(std::tanh(x.re));
}

MathResult InverseHyperbolicSine(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexInverseHyperbolicSine(x);
  // The logarithmic formula loses the digits of small arguments to 1 + x and
  // overflows in x squared for large ones; the library inverse does neither.
  return RealResult(std::asinh(x.re));
}

MathResult InverseHyperbolicCosine(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexInverseHyperbolicCosine(x);
  // Only the real inverse stops at 1, so this test must follow the complex branch: 0.5 fails here,
  // while complex mode gives about 1.047i.
  if (x.re < 1.0) return Failure(kErrorMath);
  return RealResult(std::acosh(x.re));
}

MathResult InverseHyperbolicTangent(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexInverseHyperbolicTangent(x);
  if (std::fabs(x.re) > 1.0) return Failure(kErrorMath);
  // The library inverse is infinite at +-1, so the pole is answered beforehand with a finite 1E100
  // that takes the sign of X.
  if (std::fabs(x.re) == 1.0) return RealResult(std::copysign(kPole, x.re));
  return RealResult(std::atanh(x.re));
}

}  // namespace quillix
