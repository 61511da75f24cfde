#include "math/complex_functions.h"

#include <cmath>

#include "math/complex.h"
#include "math/result_builders.h"

namespace quillix {
namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPoleValue = 1e100;

// A factor that is exactly zero zeroes its part without touching the other
// factor, which may have overflowed to an infinity (0 * inf would be NaN).
double ProductUnlessZero(double factor, double other) {
  return factor == 0.0 ? 0.0 : factor * other;
}

// cos t * magnitude + i sin t * magnitude, the polar form shared by the
// exponentials and the power.
Value FromPolar(double t, double magnitude) {
  return MakeComplex(ProductUnlessZero(std::cos(t), magnitude),
                     ProductUnlessZero(std::sin(t), magnitude));
}

double TangentImaginaryPart(double numerator, double denominator) {
  // On the real axis the tangent is real, also at its pole where the
  // denominator vanishes and the quotient would be 0/0.
  if (numerator == 0.0) return 0.0;
  // Far from the real axis sinh and cosh both overflow; their quotient has
  // long reached +-1 there.
  if (std::isinf(numerator)) return std::copysign(1.0, numerator);
  return numerator / denominator;
}

Value Tangent(Value z) {
  const double t = ReduceRadians(z.re);
  const double denominator = std::cosh(2.0 * z.im) + std::cos(2.0 * t);
  return MakeComplex(std::sin(2.0 * t) / denominator,
                     TangentImaginaryPart(std::sinh(2.0 * z.im), denominator));
}

Value ArcSine(Value z) {
  if (z.re == 0.0 && z.im == 0.0) return MakeComplex(0.0, 0.0);
  // asin z = i asinh(-iz)
  const Value w = ComplexAsinh(MakeComplex(z.im, -z.re));
  return MakeComplex(-w.im, w.re);
}

}  // namespace

MathResult ComplexSquareRoot(Value z) {
  return ComplexResult(ComplexSqrt(z));
}

MathResult ComplexSquare(Value z) {
  return ComplexResult(ComplexMultiply(z, z));
}

MathResult ComplexAbsolute(Value z) {
  return ComplexResult(MakeComplex(ComplexModulus(z.re, z.im), 0.0));
}

MathResult ComplexExponential(Value z) {
  return ComplexResult(FromPolar(ReduceRadians(z.im), std::exp(z.re)));
}

MathResult ComplexCommonExponential(Value z) {
  const double t = ReduceRadians(z.im * std::log(10.0));
  return ComplexResult(FromPolar(t, std::pow(10.0, z.re)));
}

MathResult ComplexNaturalLog(Value z) {
  Value result;
  if (!ComplexLn(z, result)) return Failure(kErrorMath);
  return ComplexResult(result);
}

MathResult ComplexCommonLog(Value z) {
  Value result;
  if (!ComplexLog10(z, result)) return Failure(kErrorMath);
  return ComplexResult(result);
}

// Through the logarithm rather than a division: 1/z = exp(-ln z).
MathResult ComplexReciprocal(Value z) {
  Value w;
  if (!ComplexLn(z, w)) return Failure(kErrorMath);
  const double t = ReduceRadians(w.im);
  const double magnitude = std::exp(-w.re);
  return ComplexResult(MakeComplex(std::cos(t) * magnitude, -(std::sin(t) * magnitude)));
}

MathResult ComplexPower(Value base, Value exponent) {
  const double a = exponent.re, b = exponent.im;
  const double rho = ComplexModulus(base.re, base.im);
  if (rho == 0.0) {
    if (a <= 0) return Failure(kErrorMath);
    return ComplexResult(MakeComplex(0.0, 0.0));
  }
  const double phi = ComplexArgument(base.re, base.im);
  const double lnRho = std::log(rho);
  const double t = ReduceRadians(b * lnRho + a * phi);
  return ComplexResult(FromPolar(t, std::exp(a * lnRho - b * phi)));
}

MathResult ComplexSine(Value z) {
  const double t = ReduceRadians(z.re);
  return ComplexResult(MakeComplex(ProductUnlessZero(std::sin(t), std::cosh(z.im)),
                                   ProductUnlessZero(std::cos(t), std::sinh(z.im))));
}

MathResult ComplexCosine(Value z) {
  const double t = ReduceRadians(z.re);
  const double sine = std::sin(t);
  return ComplexResult(MakeComplex(ProductUnlessZero(std::cos(t), std::cosh(z.im)),
                                   sine == 0.0 ? 0.0 : -(sine * std::sinh(z.im))));
}

MathResult ComplexTangent(Value z) {
  return ComplexResult(Tangent(z));
}

MathResult ComplexArcSine(Value z) {
  return ComplexResult(ArcSine(z));
}

MathResult ComplexArcCosine(Value z) {
  const Value w = ArcSine(z);
  return ComplexResult(MakeComplex(kHalfPi - w.re, -w.im));
}

// atan z = (i/2) (ln(1 - iz) - ln(1 + iz)); the poles at +-i are clamped
// instead of failing in the logarithm.
MathResult ComplexArcTangent(Value z) {
  const double a = z.re, b = z.im;
  if (a == 0.0 && (b == 1.0 || b == -1.0)) {
    return ComplexResult(MakeComplex(0.0, std::copysign(kPoleValue, b)));
  }
  Value onePlusIz, oneMinusIz;
  if (!ComplexLn(MakeComplex(1.0 - b, a), onePlusIz) ||
      !ComplexLn(MakeComplex(1.0 + b, -a), oneMinusIz)) {
    return Failure(kErrorMath);
  }
  return ComplexResult(MakeComplex(0.5 * onePlusIz.im - 0.5 * oneMinusIz.im,
                                   0.5 * oneMinusIz.re - 0.5 * onePlusIz.re));
}

MathResult ComplexHyperbolicSine(Value z) {
  const double t = ReduceRadians(z.im);
  return ComplexResult(MakeComplex(ProductUnlessZero(std::cos(t), std::sinh(z.re)),
                                   ProductUnlessZero(std::sin(t), std::cosh(z.re))));
}

MathResult ComplexHyperbolicCosine(Value z) {
  const double t = ReduceRadians(z.im);
  return ComplexResult(MakeComplex(ProductUnlessZero(std::cos(t), std::cosh(z.re)),
                                   ProductUnlessZero(std::sin(t), std::sinh(z.re))));
}

// tanh z = i tan(-iz)
MathResult ComplexHyperbolicTangent(Value z) {
  const Value t = Tangent(MakeComplex(z.im, -z.re));
  return ComplexResult(MakeComplex(-t.im, t.re));
}

MathResult ComplexInverseHyperbolicSine(Value z) {
  return ComplexResult(ComplexAsinh(z));
}

// acosh z = 2 ln(sqrt((z + 1)/2) + sqrt((z - 1)/2)), which keeps the
// principal branch on the whole plane.
MathResult ComplexInverseHyperbolicCosine(Value z) {
  const double a = z.re, b = z.im;
  const Value p = ComplexSqrt(MakeComplex(a * 0.5 + 0.5, b * 0.5));
  const Value q = ComplexSqrt(MakeComplex(a * 0.5 - 0.5, b * 0.5));
  Value w;
  if (!ComplexLn(ComplexAdd(p, q), w)) return Failure(kErrorMath);
  // On the real segment [-1, 1] the modulus is 1 up to rounding noise.
  const bool onUnitSegment = b == 0.0 && a >= -1.0 && a <= 1.0;
  return ComplexResult(MakeComplex(onUnitSegment ? 0.0 : 2.0 * w.re, 2.0 * w.im));
}

// atanh z = (ln(1 + z) - ln(1 - z)) / 2, with the poles at +-1 clamped.
MathResult ComplexInverseHyperbolicTangent(Value z) {
  const double a = z.re, b = z.im;
  if (b == 0.0 && (a == 1.0 || a == -1.0)) {
    return ComplexResult(MakeComplex(std::copysign(kPoleValue, a), 0.0));
  }
  Value onePlusZ, oneMinusZ;
  if (!ComplexLn(MakeComplex(1.0 + a, b), onePlusZ) ||
      !ComplexLn(MakeComplex(1.0 - a, -b), oneMinusZ)) {
    return Failure(kErrorMath);
  }
  return ComplexResult(
      MakeComplex(0.5 * onePlusZ.re - 0.5 * oneMinusZ.re, 0.5 * onePlusZ.im - 0.5 * oneMinusZ.im));
}

}  // namespace quillix
