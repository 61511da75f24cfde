/*
 * Turns a double into display text, with the exponent as a separate string that stays empty in
 * fixed notation. FormatNumber works on the absolute value, picks engineering, scientific or fixed
 * layout, and puts the minus sign back last. The layouts round with a plain '.' and leave the
 * separators to LocaliseNumber, so code before that step can search for '.'.
 */
#include "base/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/rounding.h"

namespace quillix {
namespace {

// The decimal point is character [swap] and the grouping character is
// character [swap + 2].
constexpr char kSeparators[] = ".,,.";

// At least two digits, and a sign only when negative: 5 gives "05", -3 gives "-03".
std::string PrintExponent(int e) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.2d", e);
  return buffer;
}

// Swaps the '.' for the decimal-point character and optionally groups the
// integer digits.
std::string LocaliseNumber(const std::string& t, const DisplayFormat& f, bool group) {
  // Split before grouping, since the grouping character may itself be '.': 12345.50 becomes
  // "12,345.50", or "12.345,50" when swapped.
  const std::size_t point = t.find('.');
  std::string integer = point == std::string::npos ? t : t.substr(0, point);
  std::string rest = point == std::string::npos ? "" : t.substr(point + 1);
  std::string out = group ? GroupIntegerDigits(integer, GroupingChar(f.separatorSwap)) : integer;
  if (point != std::string::npos) out += DecimalPointChar(f.separatorSwap) + rest;
  return out;
}

// Needs a above zero; callers handle zero themselves.
int FloorLog10(double a) {
  return static_cast<int>(std::floor(std::log10(a)));
}

FormattedText FormatScientific(double a, int n, const DisplayFormat& f) {
  if (a >= kMaxMagnitude) n = 9;
  // The exponent after rounding: 9.996 with 2 digits reaches 10.001, so the exponent is 1, not 0.
  auto roundedExponent = [a](int digits) {
    if (a == 0.0) return 0;
    const int e = FloorLog10(a);
    return FloorLog10(a + 0.5 * std::pow(10.0, e - digits));
  };
  int exponent = roundedExponent(n);
  // Rounding to few digits can carry 9.9999e99 up to exponent 100; nine decimals bring it back to
  // 99.
  if (exponent >= 100) {
    n = 9;
    exponent = roundedExponent(n);
  }
  bool ignored = false;
  const double mantissa = RoundToTenDigits(a / std::pow(10.0, exponent), ignored);
  std::string t = RoundToDecimals(mantissa, n);
  if (t.find('.') == std::string::npos) t += '.';
  return {LocaliseNumber(t, f, false), PrintExponent(exponent)};
}

// An exponent of 5 gives 3 and -4 gives -6. Negative multiples of 3 come out one step low, -3
// giving -6; FormatEngineering's carry from 1000 corrects that.
int EngineeringExponent(double a) {
  const int e = a == 0.0 ? 0 : FloorLog10(a);
  if (e >= 1) return 3 * (e / 3);
  if (e < 0) return -3 * ((3 - e) / 3);
  return 0;
}

FormattedText FormatEngineering(double a, int n, const DisplayFormat& f) {
  // Clamped values show all ten digits; rounding them to fewer would carry
  // the mantissa past 9.999999999.
  const int shown = a >= kMaxMagnitude ? 9 : n;
  int e3 = EngineeringExponent(a);
  const double scale = std::pow(10.0, shown);
  const double m = std::floor(a / std::pow(10.0, e3) * scale + 0.5) / scale;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", shown, m);
  double v = std::strtod(buffer, nullptr);
  int decimals = shown;
  // Reached by rounding, as 999.96 with 3 digits becomes 1.000 and 03, or by a low starting
  // exponent, as 0.00123 starts as 1230 and -6.
  if (v >= 1000.0) {
    v *= 0.001;
    e3 += 3;
  } else if (v >= 100.0) {
    decimals = std::max(shown - 2, 0);
  } else if (v >= 10.0) {
    decimals = std::max(shown - 1, 0);
  }
  std::string t = RoundToDecimals(v, decimals);
  if (t.find('.') == std::string::npos) t += '.';
  return {LocaliseNumber(t, f, false), PrintExponent(e3)};
}

FormattedText FormatFixedLarge(double a, int n, const DisplayFormat& f) {
  const int integerDigits = static_cast<int>(std::log10(a)) + 1;
  if (integerDigits + n > 10) n = 10 - integerDigits;
  std::string t = RoundToDecimals(a, n);
  // Ten digits and a point; a carry such as 9.9999999999 to 10.000000000 adds a character, cut
  // here.
  if (t.size() > 11) t.resize(11);
  return {LocaliseNumber(t, f, true), ""};
}

// Decimals needed for a value below 1 to show a non-zero digit.
int DecimalsToShow(double a) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1e", a);
  const char* e = std::strchr(buffer, 'e');
  int k = std::abs(std::atoi(e + 1));
  // A leading digit of 5 or more rounds up one place earlier: 0.006 needs 2 decimals, 0.004 needs
  // 3.
  if (a * std::pow(10.0, k) >= 5.0) --k;
  return k;
}

}  // namespace

char DecimalPointChar(int separatorSwap) {
  return kSeparators[separatorSwap ? 1 : 0];
}
char GroupingChar(int separatorSwap) {
  return kSeparators[(separatorSwap ? 1 : 0) + 2];
}

std::string GroupIntegerDigits(const std::string& digits, char grouping) {
  std::string out;
  if (digits.empty()) return out;
  // Length of the short first group: 1234567 gives 1, so separators go before digits 1 and 4,
  // counted from 0.
  const std::size_t phase = digits.size() % 3;
  out += digits[0];
  for (std::size_t i = 1; i < digits.size(); ++i) {
    if (i % 3 == phase) out += grouping;
    out += digits[i];
  }
  return out;
}

FormattedText FormatNumber(double re, const DisplayFormat& f) {
  const double a = std::fabs(re);
  const int n = f.digits;
  FormattedText out;
  if (f.mode == kModeEng) {
    out = FormatEngineering(a, n, f);
  } else if ((a > 0.0 && a < 1e-10) || a > 9999999999.0 || f.mode == kModeSci) {
    out = FormatScientific(a, n, f);
  } else if (a >= 1.0) {
    out = FormatFixedLarge(a, n, f);
  } else if (DecimalsToShow(a) > n) {
    out = FormatScientific(a, n, f);
  } else {
    out = {LocaliseNumber(RoundToDecimals(a, n), f, false), ""};
  }
  if (re < 0) out.text.insert(out.text.begin(), '-');
  return out;
}

}  // namespace quillix
