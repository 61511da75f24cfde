#pragma once

// The ten-digit rounding every result goes through: half up to ten significant digits, clamped
// at ±9.999999999E99; decimal rounding for the display, and sums without cancellation residue.

#include <string>

namespace quillix {

// Display limits: results are clamped to MAX and flushed to zero at or below MIN.
inline constexpr double kMaxMagnitude = 9.999999999e99;
inline constexpr double kMinMagnitude = 9.99999999e-100;

// Rounds half up to ten significant digits. Clamping (NaN, infinities and
// magnitudes above MAX) sets `overflow`; it is never cleared here, so one flag
// can collect several roundings.
double RoundToTenDigits(double x, bool& overflow);

// The double nearest to mantissa x 10^exponent, for an integer mantissa
// below 2^53: one exact operation when the power of ten is exact.
double ScaleByPowerOfTen(double mantissa, int exponent);

// Decimal-string rounding of x >= 0 to exactly n decimals, half up;
// n = 0 keeps the point ("124.").
std::string RoundToDecimals(double x, int n);

// Sum and difference with the cancellation residue below the ten-digit
// resolution of the larger operand removed.
double RoundedSum(double a, double b);
double RoundedDifference(double a, double b);

double IntegerPart(double x);
double FractionalPart(double x);
bool IsInteger(double x);

}  // namespace quillix
