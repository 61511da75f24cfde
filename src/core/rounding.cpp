#include "core/rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quillix {
namespace {

// Powers of ten up to 1e22 are exact doubles.
constexpr int kExactPowerLimit = 22;

double PowerOfTen(int e) {
  return std::pow(10.0, e);
}

int DecimalExponent(double a) {
  int e = static_cast<int>(std::floor(std::log10(a)));
  if (a >= PowerOfTen(e + 1)) ++e;
  if (a < PowerOfTen(e)) --e;
  return e;
}

// The double nearest to mantissa * 10^exponent, where mantissa is an integer.
double ScaleByPowerOfTen(double mantissa, int exponent) {
  if (exponent >= 0 && exponent <= kExactPowerLimit) return mantissa * PowerOfTen(exponent);
  if (exponent < 0 && -exponent <= kExactPowerLimit) return mantissa / PowerOfTen(-exponent);
  char text[64];
  std::snprintf(text, sizeof text, "%.0fe%d", mantissa, exponent);
  return std::strtod(text, nullptr);
}

}  // namespace

double RoundToTenDigits(double x, bool& overflow) {
  if (std::isnan(x) || x == INFINITY) {
    overflow = true;
    return kMaxMagnitude;
  }
  if (x == -INFINITY) {
    overflow = true;
    return -kMaxMagnitude;
  }
  if (x == 0.0) return 0.0;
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
  double digits = std::floor(a * PowerOfTen(9 - e) + 0.5);
  if (digits >= 1e10) {
    digits = std::floor(digits / 10.0 + 0.5);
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

double RoundedResult(double a, double b, double v) {
  if (v == 0.0) return 0.0;
  // An infinite or NaN sum has no digits to clean; the caller's
  // RoundToTenDigits clamps it (and the exponent below would not fit an int).
  if (!std::isfinite(v)) return v;
  const double larger = std::fmax(std::fabs(a), std::fabs(b));
  const int e = static_cast<int>(std::trunc(std::log10(larger)));
  const int g = static_cast<int>(std::trunc(std::log10(std::fabs(v))));
  if (e - g > 10) return 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", g - e + 10, v);
  return std::strtod(text, nullptr);
}

}  // namespace

double RoundedSum(double a, double b) {
  return RoundedResult(a, b, a + b);
}
double RoundedDifference(double a, double b) {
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
