// Two-variable summation statistics over R2-R7. The order of operations is
// fixed: the rounding of each sum on its way in, and the cancellation
// clean-up of M, N and P, make the results exact on the data a user types.
#include "math/statistics.h"

#include <cmath>

#include "math/result_builders.h"

namespace quillix {
namespace {

bool AnySumDescriptor(const StatRegisters& sums) {
  for (const Value& v : sums) {
    if (IsDescriptor(v)) return true;
  }
  return false;
}

// The real parts of the six sums.
struct Sums {
  double n, x, x2, y, y2, xy;
};

// The braces fill Sums by position, so this order must match the order of its members.
Sums RealParts(const StatRegisters& s) {
  return {s[kSumN].re, s[kSumX].re, s[kSumX2].re, s[kSumY].re, s[kSumY2].re, s[kSumXY].re};
}

// The three derived quantities of the evaluations.
struct Spreads {
  double m, n, p;
};

// M = n·Σx² - (Σx)², N is the same in y, and P = n·Σxy - Σy·Σx. The pairs (x, y) = (1, 2), (2, 4),
// (3, 6) have the sums 3, 6, 14, 12, 56, 28 and give M = 42 - 36 = 6, N = 168 - 144 = 24 and P =
// 84 - 72 = 12.
Spreads SpreadsOf(const Sums& s) {
  return {RoundedDifference(s.n * s.x2, s.x * s.x), RoundedDifference(s.n * s.y2, s.y * s.y),
          RoundedDifference(s.n * s.xy, s.y * s.x)};
}

// Both directions share the descriptor check. The count n is not tested here; each evaluation sets
// its own condition on it.
SumsResult ChangeSums(const StatRegisters& sums, Value yValue, Value xValue, bool add) {
  SumsResult r;
  if (AnyDescriptor(yValue, xValue) || AnySumDescriptor(sums)) {
    r.status = kErrorDescriptor;
    return r;
  }
  // Whole registers are copied first so that their imaginary parts pass through; below, only the
  // real parts are replaced.
  r.sums = sums;
  const double x = xValue.re;
  const double y = yValue.re;
  const Sums s = RealParts(sums);
  bool& o = r.overflow;
  if (add) {
    r.sums[kSumN].re = RoundToTenDigits(s.n + 1.0, o);
    r.sums[kSumX].re = RoundToTenDigits(s.x + x, o);
    r.sums[kSumX2].re = RoundToTenDigits(x * x + s.x2, o);
    r.sums[kSumY].re = RoundToTenDigits(s.y + y, o);
    r.sums[kSumY2].re = RoundToTenDigits(y * y + s.y2, o);
    r.sums[kSumXY].re = RoundToTenDigits(y * x + s.xy, o);
  } else {
    r.sums[kSumN].re = RoundToTenDigits(s.n - 1.0, o);
    r.sums[kSumX].re = RoundToTenDigits(s.x - x, o);
    r.sums[kSumX2].re = RoundToTenDigits(s.x2 - x * x, o);
    r.sums[kSumY].re = RoundToTenDigits(s.y - y, o);
    r.sums[kSumY2].re = RoundToTenDigits(s.y2 - y * y, o);
    r.sums[kSumXY].re = RoundToTenDigits(s.xy - y * x, o);
  }
  return r;
}

// Two rounded results: `x` for X, `y` for Y.
MathResult PairResult(double forX, double forY) {
  MathResult r;
  r.x = MakeNumber(RoundToTenDigits(forX, r.overflow));
  r.y = MakeNumber(RoundToTenDigits(forY, r.overflow));
  return r;
}

}  // namespace

SumsResult AccumulatePair(const StatRegisters& sums, Value y, Value x) {
  return ChangeSums(sums, y, x, true);
}

SumsResult RemovePair(const StatRegisters& sums, Value y, Value x) {
  return ChangeSums(sums, y, x, false);
}

MathResult Means(const StatRegisters& sums) {
  if (AnySumDescriptor(sums)) return Failure(kErrorDescriptor);
  const Sums s = RealParts(sums);
  // A single pair already has a mean, so n = 1 passes here, unlike in the other evaluations.
  if (s.n == 0.0) return Failure(kErrorStatistics);
  return PairResult(s.x / s.n, s.y / s.n);
}

MathResult StandardDeviations(const StatRegisters& sums) {
  if (AnySumDescriptor(sums)) return Failure(kErrorDescriptor);
  const Sums s = RealParts(sums);
  const Spreads d = SpreadsOf(s);
  // The formula divides by n - 1 and takes roots of M and N. Written as !(n > 1), the test refuses
  // a NaN count too. The three pairs at SpreadsOf give sqrt(6 / 3 / 2) = 1 for x and sqrt(24 / 3 /
  // 2) = 2 for y.
  if (!(s.n > 1.0) || d.m < 0.0 || d.n < 0.0) return Failure(kErrorStatistics);
  return PairResult(std::sqrt(((1.0 / s.n) * d.m) / (s.n - 1.0)),
                    std::sqrt(((1.0 / s.n) * d.n) / (s.n - 1.0)));
}

MathResult LinearRegression(const StatRegisters& sums) {
  if (AnySumDescriptor(sums)) return Failure(kErrorDescriptor);
  const Sums s = RealParts(sums);
  const Spreads d = SpreadsOf(s);  // N is formed but not used
  // M is 0 when all x are equal, which leaves no slope: x = 2, 2 gives 2 * 8 - 4 * 4 = 0.
  if (!(s.n > 1.0) || d.m == 0.0) return Failure(kErrorStatistics);
  const double slope = d.p / d.m;
  // The mean of y less slope times the mean of x, over the common denominator M·n, so that the
  // subtraction goes through RoundedDifference. The same three pairs give slope 12 / 6 = 2 and
  // intercept (72 - 72) / 18 = 0.
  const double intercept = RoundedDifference(s.y * d.m, s.x * d.p) / (d.m * s.n);
  return PairResult(intercept, slope);
}

MathResult EstimateAndCorrelation(const StatRegisters& sums, Value x) {
  if (IsDescriptor(x) || AnySumDescriptor(sums)) return Failure(kErrorDescriptor);
  const Sums s = RealParts(sums);
  const Spreads d = SpreadsOf(s);
  // N·M goes under the root and into a divisor, so it must be positive. Equal y values make N = 0
  // and are refused here, though LinearRegression accepts them.
  if (!(s.n > 1.0) || d.m * s.n == 0.0 || !(d.n * d.m > 0.0)) return Failure(kErrorStatistics);
  // Intercept plus slope times x as one fraction: x = 5 gives (72 + 180 - 72) / 18 = 10 for the
  // three pairs, and r = 12 / sqrt(24 * 6) = 1.
  const double estimate =
      RoundedDifference(RoundedSum(s.y * d.m, (x.re * d.p) * s.n), s.x * d.p) / (d.m * s.n);
  const double correlation = d.p / std::sqrt(d.n * d.m);
  return PairResult(estimate, correlation);
}

}  // namespace quillix
