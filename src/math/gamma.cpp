// The gamma function behind x!, Py,x and Cy,x.
#include "math/gamma.h"

#include <cmath>

#include "math/result_builders.h"

namespace quillix {
namespace {

// Lanczos coefficients c1..c6, divided by x+1 .. x+6 in this order.
constexpr double kLanczos[6] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                                -1.231739572450155, 0.001208650973866179, -5.395239384953e-06};
constexpr double kSeriesStart = 1.000000000190015;
constexpr double kSqrtTwoPi = 2.5066282746310007;
constexpr double kShift = 5.5;
constexpr double kPi = 3.1415926535897931;
constexpr double kPole = -1e100;

// Operands of Py,x and Cy,x stay at or below ten digits.
constexpr double kLargestCountOperand = 9999999999.0;

}  // namespace

double LogGamma(double x) {
  double t = x + kShift;
  t = t - (x + 0.5) * std::log(t);
  double s = kSeriesStart;
  for (int j = 0; j < 6; ++j) s = s + kLanczos[j] / (x + (j + 1));
  return std::log((s / x) * kSqrtTwoPi) - t;
}

double GammaFunction(double v) {
  if (v > 0.0) return std::exp(LogGamma(v));
  const double w = 1.0 - v;
  if (FractionalPart(w) == 0.0) return kPole;
  return kPi / (std::sin(kPi * w) * std::exp(LogGamma(w)));
}

MathResult Factorial(const MathContext&, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  return RealResult(GammaFunction(x.re + 1.0), x.im);
}

namespace {

bool IsCountOperand(double v) {
  return IsInteger(v) && v >= 0.0 && v <= kLargestCountOperand;
}

// The operand check the two share; status 12 when n and k may be used.
StatusCode CheckCountOperands(Value y, Value x) {
  if (AnyDescriptor(y, x)) return kErrorDescriptor;
  if (!IsCountOperand(y.re) || !IsCountOperand(x.re) || y.re < x.re) return kErrorMath;
  return kStatusOk;
}

// The nearest integer of a count formed from logarithms.
MathResult CountResult(double logarithm, double im) {
  return RealResult(std::floor(std::exp(logarithm) + 0.5), im);
}

}  // namespace

MathResult Permutations(const MathContext&, Value y, Value x) {
  const StatusCode status = CheckCountOperands(y, x);
  if (status != kStatusOk) return Failure(status);
  const double n = y.re;
  const double k = x.re;
  return CountResult(LogGamma(n + 1.0) - LogGamma(n - k + 1.0), y.im);
}

MathResult Combinations(const MathContext&, Value y, Value x) {
  const StatusCode status = CheckCountOperands(y, x);
  if (status != kStatusOk) return Failure(status);
  const double n = y.re;
  const double k = x.re;
  return CountResult((LogGamma(n + 1.0) - LogGamma(k + 1.0)) - LogGamma(n - k + 1.0), y.im);
}

}  // namespace quillix
