#pragma once

// The ten-digit rounding every result goes through: half up to ten significant digits, clamped
// at ±9.999999999E99; decimal rounding for the display, and sums without cancellation residue.

#include <cmath>
#include <cstdint>
#include <string>

#include "base/bit_cast.h"
#include "base/powers_of_ten.h"

namespace quillix {

// Display limits: results are clamped to MAX and flushed to zero at or below MIN.
inline constexpr double kMaxMagnitude = 9.999999999e99;
inline constexpr double kMinMagnitude = 9.99999999e-100;

// Rounds half up to ten significant digits. Clamping (NaN, infinities and
// magnitudes above MAX) sets `overflow`; it is never cleared here, so one flag
// can collect several roundings. Inline below for the magnitudes results
// mostly have; the rest goes to the exact code, which decides every case.
inline double RoundToTenDigits(double x, bool& overflow);
// The whole rounding, out of line: what RoundToTenDigits gives for every x.
double RoundToTenDigitsExact(double x, bool& overflow);

// The double nearest to mantissa x 10^exponent, for an integer mantissa
// below 2^53: one exact operation when the power of ten is exact.
double ScaleByPowerOfTen(double mantissa, int exponent);

// Decimal-string rounding of x >= 0 to exactly n decimals, half up;
// n = 0 keeps the point ("124.").
std::string RoundToDecimals(double x, int n);

// Sum and difference with the cancellation residue below the ten-digit
// resolution of the larger operand removed.
inline double RoundedSum(double a, double b);
inline double RoundedDifference(double a, double b);

double IntegerPart(double x);
double FractionalPart(double x);
bool IsInteger(double x);

namespace rounding_detail {

// The biased binary exponent of a double.
inline int BiasedExponent(double a) {
  return static_cast<int>((BitCast<std::uint64_t>(a) >> 52) & 0x7ff);
}

// floor((binary - 1) * log10(2)) for 2^(binary - 1) <= a < 2^binary, in
// integers: exact for |binary| < 1600. The e with 10^e <= a < 10^(e+1) is
// this or one more.
inline int EstimatedDecimalExponent(double a) {
  const int binary = BiasedExponent(a) - 1022;
  return ((binary - 1) * 78913) >> 18;
}

// A whole number below 10^10 in magnitude already has at most ten digits: it
// rounds to itself and sums of two such numbers are exact. Counters, loop
// indices and integer arithmetic in programs take this path. False for NaN.
inline bool IsTenDigitWholeNumber(double x) {
  constexpr double kTenDigitLimit = 1e10;
  return std::fabs(x) < kTenDigitLimit && static_cast<double>(static_cast<std::int64_t>(x)) == x;
}

// floor(y) for 0 <= y < 2^63, without a library call.
inline double FloorOfPositive(double y) {
  return static_cast<double>(static_cast<std::int64_t>(y));
}

// The magnitudes of the inline path: 10^e <= a < 10^(e+1) with e from -13 to
// 29, so that the scale 10^(9-e), and 10^(e-9) after a carry, are exact
// powers of the table. Neither limit nor the flush to zero lies inside.
inline constexpr int kInlineLowestExponent = -13;
inline constexpr int kInlineHighestExponent = 29;

double RoundedSumOfParts(double a, double b);
double RoundedDifferenceOfParts(double a, double b);

}  // namespace rounding_detail

// The steps of RoundToTenDigitsExact for the magnitudes between 1e-13 and
// 1e30, operation for operation, so that every bit is the same.
inline double RoundToTenDigits(double x, bool& overflow) {
  using powers_of_ten::PowerOfTen;
  namespace detail = rounding_detail;
  const double a = std::fabs(x);
  // False for NaN: it goes to the exact code.
  if (!(a >= PowerOfTen(detail::kInlineLowestExponent) &&
        a < PowerOfTen(detail::kInlineHighestExponent + 1))) {
    return RoundToTenDigitsExact(x, overflow);
  }
  if (detail::IsTenDigitWholeNumber(x)) return x;
  int e = detail::EstimatedDecimalExponent(a);
  if (a >= PowerOfTen(e + 1)) {
    ++e;
  } else if (a < PowerOfTen(e)) {
    --e;
  }
  double digits = detail::FloorOfPositive(a * PowerOfTen(9 - e) + 0.5);
  if (digits >= 1e10) {
    digits = detail::FloorOfPositive(digits / 10.0 + 0.5);
    ++e;
  }
  const double r = e >= 9 ? digits * PowerOfTen(e - 9) : digits / PowerOfTen(9 - e);
  return x < 0 ? -r : r;
}

// Two whole numbers of at most ten digits: their exact sum or difference has
// no residue to clean. Zero comes back as +0, as the general path gives it.
inline double RoundedSum(double a, double b) {
  if (rounding_detail::IsTenDigitWholeNumber(a) && rounding_detail::IsTenDigitWholeNumber(b)) {
    const double v = a + b;
    return v == 0.0 ? 0.0 : v;
  }
  return rounding_detail::RoundedSumOfParts(a, b);
}

inline double RoundedDifference(double a, double b) {
  if (rounding_detail::IsTenDigitWholeNumber(a) && rounding_detail::IsTenDigitWholeNumber(b)) {
    const double v = a - b;
    return v == 0.0 ? 0.0 : v;
  }
  return rounding_detail::RoundedDifferenceOfParts(a, b);
}

}  // namespace quillix
