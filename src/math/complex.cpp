#include "math/complex.h"

#include <cmath>

#include "base/rounding.h"

namespace quillix {
namespace {

constexpr double kPi = 3.1415926535897931;
constexpr double kTwoPi = 6.2831853071795862;
constexpr double kOneOverTwoPi = 0.15915494309189535;

// The angle of a point on the real axis, where the library's arc tangent
// would tell +0 from -0: both count as the axis itself.
double AxisAngle(double a) {
  return a < 0 ? kPi : 0.0;
}

}  // namespace

Value MakeComplex(double re, double im) {
  return MakeNumber(re, im);
}

Value ComplexAdd(Value z1, Value z2) {
  return MakeComplex(z1.re + z2.re, z1.im + z2.im);
}

Value ComplexMultiply(Value z1, Value z2) {
  const double a = z1.re, b = z1.im, c = z2.re, d = z2.im;
  return MakeComplex(c * a - d * b, b * c + d * a);
}

// Smith's scaling keeps the intermediate products in range where the
// textbook formula with c^2 + d^2 would overflow.
Value ComplexDivide(Value z1, Value z2) {
  const double a = z1.re, b = z1.im, c = z2.re, d = z2.im;
  if (std::fabs(c) >= std::fabs(d)) {
    const double r = d / c;
    const double scale = 1.0 / (r * d + c);
    return MakeComplex((r * b + a) * scale, (b - a * r) * scale);
  }
  const double r = c / d;
  const double scale = 1.0 / (r * c + d);
  return MakeComplex((a * r + b) * scale, (b * r - a) * scale);
}

// Squaring the larger part of a value near 1E100 would overflow; the ratio
// form stays finite for every displayable operand.
double ComplexModulus(double x, double y) {
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  if (ax == 0.0) return ay;
  if (ay == 0.0) return ax;
  if (ax > ay) {
    const double ratio = ay / ax;
    return ax * std::sqrt(1.0 + ratio * ratio);
  }
  const double ratio = ax / ay;
  return ay * std::sqrt(1.0 + ratio * ratio);
}

double ComplexArgument(double x, double y) {
  if (y == 0.0) return AxisAngle(x);
  return std::atan2(y, x);
}

Value ComplexSqrt(Value z) {
  const double a = z.re, b = z.im;
  if (a == 0.0 && b == 0.0) return MakeComplex(0.0, 0.0);
  const double x = std::fabs(a);
  const double y = std::fabs(b);
  double w;
  if (x >= y) {
    const double r = y / x;
    w = std::sqrt(x) * std::sqrt(0.5 * (1.0 + std::sqrt(1.0 + r * r)));
  } else {
    const double r = x / y;
    w = std::sqrt(y) * std::sqrt(0.5 * (r + std::sqrt(1.0 + r * r)));
  }
  if (a >= 0) return MakeComplex(w, b / (2.0 * w));
  // b >= 0 holds for -0 too, so the negative real axis has its root on +i.
  const double im = b >= 0 ? w : -w;
  return MakeComplex(b / (2.0 * im), im);
}

bool ComplexLn(Value z, Value& result) {
  if (z.re == 0.0 && z.im == 0.0) return false;
  const double im = z.im != 0.0 ? std::atan2(z.im, z.re) : AxisAngle(z.re);
  result = MakeComplex(std::log(ComplexModulus(z.re, z.im)), im);
  return true;
}

bool ComplexLog10(Value z, Value& result) {
  Value ln;
  if (!ComplexLn(z, ln)) return false;
  const double lnTen = std::log(10.0);
  result = MakeComplex(ln.re / lnTen, ln.im / lnTen);
  return true;
}

double ReduceRadians(double t) {
  return t - kTwoPi * std::floor(t * kOneOverTwoPi);
}

// The principal branch is evaluated in the first quadrant, where the sum
// under the logarithm cannot cancel, and the signs are restored afterwards.
Value ComplexAsinh(Value z) {
  const double x = z.re, y = z.im;
  const Value w = MakeComplex(std::fabs(x), std::fabs(y));
  const Value root = ComplexSqrt(ComplexAdd(MakeComplex(1.0, 0.0), ComplexMultiply(w, w)));
  Value f;
  // Never zero: w lies in the first quadrant and its root in the right half-plane.
  ComplexLn(ComplexAdd(w, root), f);
  const bool negateReal = x < 0 || (x == 0.0 && y <= 1.0);
  const bool negateImag = y <= 0;
  return MakeComplex(negateReal ? -f.re : f.re, negateImag ? -f.im : f.im);
}

Value RoundComplex(Value z, bool& overflow) {
  return MakeComplex(RoundToTenDigits(z.re, overflow), RoundToTenDigits(z.im, overflow));
}

}  // namespace quillix
