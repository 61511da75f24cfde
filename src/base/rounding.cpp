#include "base/rounding.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/bit_cast.h"
#include "base/powers_of_ten.h"

namespace quillix {
namespace {

using powers_of_ten::kHighestPower;
using powers_of_ten::kLowestPower;
using powers_of_ten::PowerOfTen;

using powers_of_ten::kExactPowerLimit;

bool InTable(double a) {
  return a >= PowerOfTen(kLowestPower + 1) && a < PowerOfTen(kHighestPower - 1);
}

using rounding_detail::BiasedExponent;
using rounding_detail::FloorOfPositive;
using rounding_detail::IsTenDigitWholeNumber;

// The e with 10^e <= a < 10^(e+1), both powers rounded to doubles, for a
// with InTable(a) (or a within the display limits). The binary exponent gives
// e or e - 1; one comparison settles it.
int DecimalExponent(double a) {
  int e = rounding_detail::EstimatedDecimalExponent(a);
  while (e < kHighestPower && a >= PowerOfTen(e + 1)) ++e;
  while (e > kLowestPower && a < PowerOfTen(e)) --e;
  return e;
}

}  // namespace

double ScaleByPowerOfTen(double mantissa, int exponent) {
  if (exponent >= 0 && exponent <= kExactPowerLimit) return mantissa * PowerOfTen(exponent);
  if (exponent < 0 && -exponent <= kExactPowerLimit) return mantissa / PowerOfTen(-exponent);
  char text[64];
  std::snprintf(text, sizeof text, "%.0fe%d", mantissa, exponent);
  return std::strtod(text, nullptr);
}

double RoundToTenDigitsExact(double x, bool& overflow) {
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
// trunc(log10(10^k)) for the exact powers 10^0 to 10^22, from the library
// itself, once: an operand of 1, 10 or 100 is common, and so is a sum or
// difference that lands on one.
int TruncatedLog10OfExactPower(int k) {
  static const auto kLogs = [] {
    std::array<int, kExactPowerLimit + 1> logs{};
    for (int i = 0; i <= kExactPowerLimit; ++i) {
      logs[static_cast<std::size_t>(i)] = static_cast<int>(std::trunc(std::log10(PowerOfTen(i))));
    }
    return logs;
  }();
  return kLogs[static_cast<std::size_t>(k)];
}

// DecimalExponent for a with InTable(a): the estimate is e or e - 1 there,
// and both powers compared lie inside the table.
int DecimalExponentInTable(double a) {
  int e = rounding_detail::EstimatedDecimalExponent(a);
  if (a >= PowerOfTen(e + 1)) ++e;
  return e;
}

// No decimal exponent known: the value lies outside the table.
constexpr int kNoExponent = INT32_MIN;

// trunc(log10(x)); `exponent` is set to DecimalExponent(x) when x lies in
// the table, else to kNoExponent.
int TruncatedLog10(double x, int& exponent) {
  constexpr double kNearPower = 1e-12;  // far wider than log10's error
  exponent = kNoExponent;
  if (!InTable(x)) return static_cast<int>(std::trunc(std::log10(x)));
  const int e = DecimalExponentInTable(x);
  exponent = e;
  if (e >= 0 && e <= kExactPowerLimit && x == PowerOfTen(e)) return TruncatedLog10OfExactPower(e);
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

// 5^0 to 5^22, made once by the compiler instead of at every call.
constexpr auto kPowersOfFive = [] {
  std::array<Wide, kExactPowerLimit + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

Wide PowerOfFive(int n) {
  return kPowersOfFive[static_cast<std::size_t>(n)];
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
// `exponent` is DecimalExponent(|v|), or kNoExponent outside the table.
double RoundToSignificantDigits(double v, int digits, int exponent) {
  const double a = std::fabs(v);
  if (exponent != kNoExponent && digits <= 12) {
    const int s = digits - 1 - exponent;  // a * 10^s has `digits` digits before the point
    if (s >= -kExactPowerLimit && s <= kExactPowerLimit) {
      // At most 10^12: exact as a double, and through a signed integer the
      // conversion is one instruction.
      const auto mantissa =
          static_cast<double>(static_cast<std::int64_t>(ScaledToInteger(a, s)));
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
  int largerExponent = 0;
  int exponent = 0;
  const int e = TruncatedLog10(larger, largerExponent);
  const int g = TruncatedLog10(std::fabs(v), exponent);
  if (e - g > 10) return 0.0;
  return RoundToSignificantDigits(v, g - e + 11, exponent);
}

}  // namespace

namespace rounding_detail {

double RoundedSumOfParts(double a, double b) {
  return RoundedResult(a, b, a + b);
}
double RoundedDifferenceOfParts(double a, double b) {
  return RoundedResult(a, b, a - b);
}

}  // namespace rounding_detail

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
