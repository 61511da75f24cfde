#include <cmath>
#include <cstdlib>
#include <string>

#include "base/number_format.h"
#include "math/real_functions.h"
#include "math/result_builders.h"

namespace quillix {
namespace {

// The shown mantissa in the form the C library reads: the decimal point of
// either separator setting becomes '.', and the digit groups close up.
std::string PlainMantissa(const std::string& shown, int separatorSwap) {
  const char point = DecimalPointChar(separatorSwap);
  const char grouping = GroupingChar(separatorSwap);
  std::string plain;
  for (char c : shown) {
    if (c == grouping) continue;
    plain += c == point ? '.' : c;
  }
  return plain;
}

// Read as one decimal number, mantissa and exponent together, so that the
// result is the double nearest to the digits shown. Scaling the mantissa by
// a power of ten afterwards would round twice and miss by an ulp in about a
// fifth of the cases: SCI 0 of 920136.3068 would give 899999.99999999988,
// whose integer part is 899999.
double ShownValue(const FormattedText& shown, int separatorSwap) {
  std::string number = PlainMantissa(shown.text, separatorSwap);
  if (!shown.exponent.empty()) number += "e" + shown.exponent;
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

// The value as the display shows it; already on the display grid, so not
// rounded again.
MathResult RoundToDisplay(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  const DisplayFormat& format = ctx.display;
  const double shown = ShownValue(FormatNumber(x.re, format), format.separatorSwap);
  // A value too small for FIX n is shown in scientific form; rounded to n
  // decimals it is 0.
  if (format.mode == kModeFix && std::fabs(shown) < std::pow(10.0, -format.digits)) {
    return UnroundedResult(0.0);
  }
  return UnroundedResult(shown);
}

}  // namespace quillix
