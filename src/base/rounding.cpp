#include "base/rounding.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/bit_cast.h"

namespace quillix {
namespace {

// The double nearest to 10^n for n = kLowestPower..kHighestPower: the
// compiler rounds each literal exactly, as strtod and pow do.
constexpr int kLowestPower = -100;
constexpr int kHighestPower = 100;
constexpr double kPowersOfTen[] = {
    1e-100, 1e-99, 1e-98, 1e-97, 1e-96, 1e-95, 1e-94, 1e-93, 1e-92, 1e-91, 1e-90, 1e-89, 1e-88,
    1e-87,  1e-86, 1e-85, 1e-84, 1e-83, 1e-82, 1e-81, 1e-80, 1e-79, 1e-78, 1e-77, 1e-76, 1e-75,
    1e-74,  1e-73, 1e-72, 1e-71, 1e-70, 1e-69, 1e-68, 1e-67, 1e-66, 1e-65, 1e-64, 1e-63, 1e-62,
    1e-61,  1e-60, 1e-59, 1e-58, 1e-57, 1e-56, 1e-55, 1e-54, 1e-53, 1e-52, 1e-51, 1e-50, 1e-49,
    1e-48,  1e-47, 1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36,
    1e-35,  1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23,
    1e-22,  1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10,
    1e-9,   1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,
    1e4,    1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,
    1e17,   1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,
    1e30,   1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,
    1e43,   1e44,  1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51,  1e52,  1e53,  1e54,  1e55,
    1e56,   1e57,  1e58,  1e59,  1e60,  1e61,  1e62,  1e63,  1e64,  1e65,  1e66,  1e67,  1e68,
    1e69,   1e70,  1e71,  1e72,  1e73,  1e74,  1e75,  1e76,  1e77,  1e78,  1e79,  1e80,  1e81,
    1e82,   1e83,  1e84,  1e85,  1e86,  1e87,  1e88,  1e89,  1e90,  1e91,  1e92,  1e93,  1e94,
    1e95,   1e96,  1e97,  1e98,  1e99,  1e100};
static_assert(std::size(kPowersOfTen) == kHighestPower - kLowestPower + 1);

// Powers of ten up to 1e22 are exact doubles.
constexpr int kExactPowerLimit = 22;

double PowerOfTen(int e) {
  return kPowersOfTen[e - kLowestPower];
}

bool InTable(double a) {
  return a >= PowerOfTen(kLowestPower + 1) && a < PowerOfTen(kHighestPower - 1);
}

// The e with 10^e <= a < 10^(e+1), both powers rounded to doubles, for a
// with InTable(a) (or a within the display limits). The binary exponent gives
// e or e - 1; one comparison settles it.
// The biased binary exponent of a normal double.
int BiasedExponent(double a) {
  return static_cast<int>((BitCast<std::uint64_t>(a) >> 52) & 0x7ff);
}

int DecimalExponent(double a) {
  const int binary = BiasedExponent(a) - 1022;  // 2^(binary - 1) <= a < 2^binary
  // floor((binary - 1) * log10(2)) in integers; exact for |binary| < 1600.
  int e = ((binary - 1) * 78913) >> 18;
  while (e < kHighestPower && a >= PowerOfTen(e + 1)) ++e;
  while (e > kLowestPower && a < PowerOfTen(e)) --e;
  return e;
}

// A whole number below 10^10 in magnitude already has at most ten digits: it
// rounds to itself and sums of two such numbers are exact. Counters, loop
// indices and integer arithmetic in programs take this path. False for NaN.
bool IsTenDigitWholeNumber(double x) {
  constexpr double kTenDigitLimit = 1e10;
  return std::fabs(x) < kTenDigitLimit && static_cast<double>(static_cast<std::int64_t>(x)) == x;
}

// floor(y) for 0 <= y < 2^63, without a library call.
double FloorOfPositive(double y) {
  return static_cast<double>(static_cast<std::int64_t>(y));
}

}  // namespace

double ScaleByPowerOfTen(double mantissa, int exponent) {
  if (exponent >= 0 && exponent <= kExactPowerLimit) return mantissa * PowerOfTen(exponent);
  if (exponent < 0 && -exponent <= kExactPowerLimit) return mantissa / PowerOfTen(-exponent);
  char text[64];
  std::snprintf(text, sizeof text, "%.0fe%d", mantissa, exponent);
  return std::strtod(text, nullptr);
}

double RoundToTenDigits(double x, bool& overflow) {
  if (std::isnan(x) || x == INFINITY) {
    overflow = true;
    return kMaxMagnitude;
  }
  if (x == -INFINITY) {
    overflow = true;
    return -kMaxMagnitude;
  }
  if (x == 0.0) return 0.0;  // -0 included: the result is +0
  if (IsTenDigitWholeNumber(x)) return x;
  if (x > kMaxMagnitude || x < -kMaxMagnitude) {
    overflow = true;
    return x > 0 ? kMaxMagnitude : -kMaxMagnitude;
  }
  const double a = std::fabs(x);
  if (a <= kMinMagnitude) return 0.0;
  int e = DecimalExponent(a);
  if (9 - e > kExactPowerLimit || 9 - e < -kExactPowerLimit) {
    // The scale factor would be inexact here; decimal printing rounds exactly
    // (a binary value never lies on a decimal tie at these magnitudes).
    char text[64];
    std::snprintf(text, sizeof text, "%.9e", a);
    const double r = std::strtod(text, nullptr);
    return x < 0 ? -r : r;
  }
  // The rounding of the product and of the added half is part of the
  // results stored numbers have always had: it stays as it is.
  double digits = FloorOfPositive(a * PowerOfTen(9 - e) + 0.5);
  if (digits >= 1e10) {
    digits = FloorOfPositive(digits / 10.0 + 0.5);
    ++e;
  }
  const double r = ScaleByPowerOfTen(digits, e - 9);
  return x < 0 ? -r : r;
}

std::string RoundToDecimals(double x, int n) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%#.*f", 10, x);
  std::string t = buffer;
  const std::size_t point = t.find('.');
  const std::size_t firstDropped = point + static_cast<std::size_t>(n) + 1;
  std::size_t carryFrom = point + static_cast<std::size_t>(n);
  if (firstDropped < t.size() && t[firstDropped] >= '5') {
    if (n == 0) {
      carryFrom = point + 1;  // the carry enters through the first decimal
      t[carryFrom] = '9' + 1;
    } else {
      t[carryFrom] += 1;
    }
  }
  for (std::size_t i = carryFrom; i > 0; --i) {
    if (t[i] == '.') continue;
    if (t[i] <= '9') continue;
    t[i] -= 10;
    std::size_t before = i - 1;
    if (t[before] == '.') --before;
    t[before] += 1;
    if (before == 0) break;
  }
  t.resize(point + static_cast<std::size_t>(n) + 1);
  if (t[0] > '9') {
    t[0] -= 10;
    t.insert(t.begin(), '1');
  }
  return t;
}

namespace {

// trunc(log10(x)) for x > 0, exactly as the library's log10 gives it. Away
// from a power of ten the logarithm is not near an integer and the table
// decides; near one the library's own rounding decides.
int TruncatedLog10(double x) {
  constexpr double kNearPower = 1e-12;  // far wider than log10's error
  if (!InTable(x)) return static_cast<int>(std::trunc(std::log10(x)));
  const int e = DecimalExponent(x);
  if (x < PowerOfTen(e) * (1.0 + kNearPower) || x > PowerOfTen(e + 1) * (1.0 - kNearPower)) {
    return static_cast<int>(std::trunc(std::log10(x)));
  }
  return x >= 1.0 ? e : e + 1;
}

using Wide = unsigned __int128;

// Half to even, as decimal printing rounds: quotient + remainder/divisor.
std::uint64_t RoundQuotient(Wide quotient, Wide remainder, Wide divisor) {
  const Wide twice = 2 * remainder;
  if (twice > divisor || (twice == divisor && (quotient & 1) != 0)) ++quotient;
  return static_cast<std::uint64_t>(quotient);
}

constexpr Wide PowerOfFive(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 5;
  return p;
}

// a * 10^s rounded half to even to an integer, computed exactly from a's
// binary mantissa: a = m * 2^k, 10^s = 5^s * 2^s. For a >= 1e-99,
// |s| <= kExactPowerLimit and a result below 10^17.
std::uint64_t ScaledToInteger(double a, int s) {
  constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;
  const std::uint64_t m = (BitCast<std::uint64_t>(a) & (kHiddenBit - 1)) | kHiddenBit;
  const int k = BiasedExponent(a) - 1075;
  if (s >= 0) {
    const Wide scaled = Wide{m} * PowerOfFive(s);  // below 2^105
    const int shift = k + s;
    if (shift >= 0) return static_cast<std::uint64_t>(scaled << shift);
    const Wide divisor = Wide{1} << -shift;
    return RoundQuotient(scaled >> -shift, scaled & (divisor - 1), divisor);
  }
  const Wide five = PowerOfFive(-s);
  const int shift = k + s;  // a * 10^s = m * 2^shift / 5^-s
  if (shift >= 0) {
    const Wide numerator = Wide{m} << shift;
    return RoundQuotient(numerator / five, numerator % five, five);
  }
  const Wide divisor = five << -shift;
  return RoundQuotient(Wide{m} / divisor, Wide{m} % divisor, divisor);
}

// v rounded half to even to `digits` significant digits and read back as the
// nearest double: what printing with "%.*e" and reading with strtod give.
double RoundToSignificantDigits(double v, int digits) {
  const double a = std::fabs(v);
  if (InTable(a) && digits <= 12) {
    const int s = digits - 1 - DecimalExponent(a);  // a * 10^s has `digits` digits before the point
    if (s >= -kExactPowerLimit && s <= kExactPowerLimit) {
      const auto mantissa = static_cast<double>(ScaledToInteger(a, s));
      const double r = s >= 0 ? mantissa / PowerOfTen(s) : mantissa * PowerOfTen(-s);
      return std::copysign(r, v);
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", digits - 1, v);
  return std::strtod(text, nullptr);
}

double RoundedResult(double a, double b, double v) {
  if (v == 0.0) return 0.0;
  // An infinite or NaN sum has no digits to clean; the caller's
  // RoundToTenDigits clamps it (and the exponent below would not fit an int).
  if (!std::isfinite(v)) return v;
  const double larger = std::fmax(std::fabs(a), std::fabs(b));
  const int e = TruncatedLog10(larger);
  const int g = TruncatedLog10(std::fabs(v));
  if (e - g > 10) return 0.0;
  return RoundToSignificantDigits(v, g - e + 11);
}

}  // namespace

namespace {

// Two whole numbers of at most ten digits: their exact sum or difference has
// no residue to clean. Zero comes back as +0, as the general path gives it.
bool WholeOperands(double a, double b) {
  return IsTenDigitWholeNumber(a) && IsTenDigitWholeNumber(b);
}

double WholeResult(double v) {
  return v == 0.0 ? 0.0 : v;
}

}  // namespace

double RoundedSum(double a, double b) {
  if (WholeOperands(a, b)) return WholeResult(a + b);
  return RoundedResult(a, b, a + b);
}
double RoundedDifference(double a, double b) {
  if (WholeOperands(a, b)) return WholeResult(a - b);
  return RoundedResult(a, b, a - b);
}

double IntegerPart(double x) {
  double whole = 0.0;
  std::modf(x, &whole);
  return whole;
}

double FractionalPart(double x) {
  return RoundedDifference(x, IntegerPart(x));
}

bool IsInteger(double x) {
  return x < kMaxMagnitude && FractionalPart(x) == 0.0;
}

}  // namespace quillix
