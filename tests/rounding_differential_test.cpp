// The ten-digit rounding and the rounded sum and difference against the
// text-based routines they replaced (kept here only), bit for bit, on values
// drawn to hit the hard cases, and on every double near the decimal ties and
// powers of ten of each decade: the inline rounding against the text and
// against the exact code it leaves the rest to. QUILLIX_ROUNDING_CASES sets
// how many values (default a million per routine) for a longer run; the
// benchmarks run the inline rounding against the exact code on 10^8.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "base/rounding.h"

namespace quillix {
namespace {

// The routines as they were, through pow, log10, snprintf and strtod.
namespace reference {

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
  if (x == 0.0) return 0.0;
  if (x > kMaxMagnitude || x < -kMaxMagnitude) {
    overflow = true;
    return x > 0 ? kMaxMagnitude : -kMaxMagnitude;
  }
  const double a = std::fabs(x);
  if (a <= kMinMagnitude) return 0.0;
  int e = DecimalExponent(a);
  if (9 - e > kExactPowerLimit || 9 - e < -kExactPowerLimit) {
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

double RoundedResult(double a, double b, double v) {
  if (v == 0.0) return 0.0;
  if (!std::isfinite(v)) return v;
  const double larger = std::fmax(std::fabs(a), std::fabs(b));
  const int e = static_cast<int>(std::trunc(std::log10(larger)));
  const int g = static_cast<int>(std::trunc(std::log10(std::fabs(v))));
  if (e - g > 10) return 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", g - e + 10, v);
  return std::strtod(text, nullptr);
}

}  // namespace reference

long CaseCount() {
  const char* text = std::getenv("QUILLIX_ROUNDING_CASES");
  const long count = text != nullptr ? std::atol(text) : 0;
  return count > 0 ? count : 1'000'000;
}

// Values near the places where rounding can go wrong.
class HardCases {
 public:
  explicit HardCases(std::uint64_t seed) : random_(seed) {}

  double Value() {
    double v = 0.0;
    switch (Below(11)) {
      case 0:  // ten digits
        v = Decimal(Between(1'000'000'000, 9'999'999'999), Between(-110, 100));
        break;
      case 1:  // a half at the tenth digit
        v = Decimal(Between(1'000'000'000, 9'999'999'999) * 10 + 5, Between(-111, 99));
        break;
      case 2:  // a carry to the next power of ten
        v = Decimal(99'999'999'995 - Below(3), Between(-111, 99));
        break;
      case 3: {  // the display limits and the flush to zero
        const double limits[] = {kMaxMagnitude, kMinMagnitude, 1e-99, 1e100, 1e-100};
        v = limits[Below(5)];
        break;
      }
      case 4:  // a power of ten, where the decimal exponent changes
        v = Decimal(1, Between(-110, 110));
        break;
      case 5:  // any bit pattern: NaN, infinities, subnormals
        v = std::bit_cast<double>(random_());
        break;
      case 6:  // subnormal
        v = std::bit_cast<double>(random_() & ((std::uint64_t{1} << 52) - 1));
        break;
      case 7:
        v = Below(2) ? 0.0 : -0.0;
        break;
      case 8:  // few binary digits: exact decimal ties in sums
        v = std::ldexp(static_cast<double>(Between(1, std::int64_t{1} << 40)), Between(-30, 10));
        break;
      case 9: {  // whole numbers of up to ten digits, and just beyond
        const std::int64_t limits[] = {9, 99'999, 9'999'999'999, 99'999'999'999};
        v = static_cast<double>(Between(0, limits[Below(4)]));
        break;
      }
      default:  // anywhere in a wide range
        v = std::pow(10.0, std::uniform_real_distribution<double>(-120, 120)(random_));
        break;
    }
    return Signed(Nudge(v));
  }

  // A second operand for `a`: independent, of a very different magnitude,
  // nearly cancelling, or a small exact step.
  double Partner(double a) {
    switch (Below(6)) {
      case 0:
        return Value();
      case 5:  // a whole neighbour: counters, loop indices, cancelling to 0
        return Signed(std::trunc(a) + static_cast<double>(Between(-2, 2)));
      case 1:
        return Signed(Nudge(a * Decimal(Between(1, 9'999'999'999), Between(-35, 15))));
      case 2:
        return Signed(Nudge(a * (1.0 + Decimal(Between(1, 999), Between(-16, -3)))));
      case 3:
        return Signed(Decimal(5, Between(-15, 12)));
      default:
        return Signed(Nudge(a));
    }
  }

 private:
  std::uint64_t Below(std::uint64_t n) { return random_() % n; }
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low + 1)));
  }
  double Signed(double v) { return Below(2) ? -v : v; }

  // The double nearest to digits x 10^exponent.
  static double Decimal(std::int64_t digits, std::int64_t exponent) {
    char text[64];
    std::snprintf(text, sizeof text, "%llde%lld", static_cast<long long>(digits),
                  static_cast<long long>(exponent));
    return std::strtod(text, nullptr);
  }

  // Up to four units in the last place either way, or none.
  double Nudge(double v) {
    if (!std::isfinite(v) || Below(3) == 0) return v;
    const int steps = static_cast<int>(Between(-4, 4));
    const double toward = steps < 0 ? -INFINITY : INFINITY;
    for (int i = 0; i < std::abs(steps); ++i) v = std::nextafter(v, toward);
    return v;
  }

  std::mt19937_64 random_;
};

std::string Hex(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (%.17g)", v, v);
  return text;
}

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

constexpr int kReportedMismatches = 10;

TEST(RoundingDifferential, RoundToTenDigitsMatchesTheTextRounding) {
  HardCases cases(21);
  int mismatches = 0;
  for (long i = 0; i < CaseCount() && mismatches < kReportedMismatches; ++i) {
    const double x = cases.Value();
    bool overflow = false;
    bool expectedOverflow = false;
    const double r = RoundToTenDigits(x, overflow);
    const double expected = reference::RoundToTenDigits(x, expectedOverflow);
    if (!SameBits(r, expected) || overflow != expectedOverflow) {
      ++mismatches;
      ADD_FAILURE() << "x = " << Hex(x) << ": " << Hex(r) << " overflow " << overflow
                    << ", expected " << Hex(expected) << " overflow " << expectedOverflow;
    }
  }
}

// x rounded three ways: inline, by the exact code, and through text; any
// difference in a bit or in the overflow flag is reported.
bool RoundsAlike(double x) {
  bool overflow = false;
  bool exactOverflow = false;
  bool textOverflow = false;
  const double r = RoundToTenDigits(x, overflow);
  const double exact = RoundToTenDigitsExact(x, exactOverflow);
  const double text = reference::RoundToTenDigits(x, textOverflow);
  if (SameBits(r, exact) && SameBits(r, text) && overflow == exactOverflow &&
      overflow == textOverflow) {
    return true;
  }
  ADD_FAILURE() << "x = " << Hex(x) << ": inline " << Hex(r) << " overflow " << overflow
                << ", exact " << Hex(exact) << " overflow " << exactOverflow << ", text "
                << Hex(text) << " overflow " << textOverflow;
  return false;
}

// Every double within 64 units in the last place of the points where the
// rounding's answer changes, in each decade from 1e-16 to 1e33 (the inline
// path's range and beyond both of its ends): ties half way between two
// ten-digit numbers, the carry to the next power of ten, and the powers of
// ten themselves, where the decimal exponent changes.
TEST(RoundingDifferential, EveryDoubleNearTiesAndPowersOfTenRoundsAlikeInlineAndExact) {
  constexpr int kUlps = 64;
  const long tiesPerDecade = std::max(20L, CaseCount() / 25'000);
  std::mt19937_64 random(47);
  int mismatches = 0;
  auto neighbourhood = [&](double centre) {
    double below = centre;
    double above = centre;
    for (int i = 0; i <= kUlps && mismatches < kReportedMismatches; ++i) {
      for (const double v : {below, above, -below, -above}) mismatches += RoundsAlike(v) ? 0 : 1;
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, INFINITY);
    }
  };
  for (int e = -16; e <= 33 && mismatches < kReportedMismatches; ++e) {
    char text[64];
    std::snprintf(text, sizeof text, "1e%d", e);
    neighbourhood(std::strtod(text, nullptr));
    std::snprintf(text, sizeof text, "9.9999999995e%d", e);
    neighbourhood(std::strtod(text, nullptr));
    for (long i = 0; i < tiesPerDecade; ++i) {
      const auto digits = static_cast<long long>(1'000'000'000 + random() % 9'000'000'000);
      std::snprintf(text, sizeof text, "%lld5e%d", digits, e - 10);
      neighbourhood(std::strtod(text, nullptr));
    }
  }
}

TEST(RoundingDifferential, RandomValuesRoundAlikeInlineAndExact) {
  HardCases cases(4747);
  int mismatches = 0;
  for (long i = 0; i < CaseCount() && mismatches < kReportedMismatches; ++i) {
    mismatches += RoundsAlike(cases.Value()) ? 0 : 1;
  }
}

TEST(RoundingDifferential, RoundedSumAndDifferenceMatchTheTextRounding) {
  HardCases cases(2121);
  int mismatches = 0;
  for (long i = 0; i < CaseCount() / 2 && mismatches < kReportedMismatches; ++i) {
    const double a = cases.Value();
    const double b = cases.Partner(a);
    const double sum = RoundedSum(a, b);
    const double difference = RoundedDifference(a, b);
    const double expectedSum = reference::RoundedResult(a, b, a + b);
    const double expectedDifference = reference::RoundedResult(a, b, a - b);
    if (!SameBits(sum, expectedSum) || !SameBits(difference, expectedDifference)) {
      ++mismatches;
      ADD_FAILURE() << "a = " << Hex(a) << ", b = " << Hex(b) << ": sum " << Hex(sum)
                    << " expected " << Hex(expectedSum) << ", difference " << Hex(difference)
                    << " expected " << Hex(expectedDifference);
    }
  }
}

}  // namespace
}  // namespace quillix
