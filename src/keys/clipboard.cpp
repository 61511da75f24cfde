#include "keys/clipboard.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/rounding.h"
#include "core/display.h"
#include "core/entry.h"
#include "core/prefix.h"
#include "core/state.h"

namespace quillix {
namespace {

constexpr int kExponentLimit = 99;
constexpr int kOverflowExponent = 100;
// Exponent digits are read until the exponent is past any number's range
// (1e999 overflows, 1e-999 is 0), not only past two digits; beyond this the
// rest are ignored, so a long run of digits cannot overflow the int.
constexpr int kExponentReadLimit = 10000;
constexpr int kMaxKeyedDigits = 10;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text) {}
  char Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  void Skip() { ++pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

int ReadExponent(TextCursor& c) {
  const char letter = c.Peek();
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return 0;
  c.Skip();
  int sign = 1;
  if (c.Peek() == '-' || c.Peek() == '+') {
    sign = c.Peek() == '-' ? -1 : 1;
    c.Skip();
  }
  int e = 0;
  while (e < kExponentReadLimit && IsDigit(c.Peek())) {
    e = e * 10 + (c.Peek() - '0');
    c.Skip();
  }
  return sign * e;
}

// m x 10^e for range checks; exponents are within a thousand. A zero
// mantissa stays zero: 0 / 10^-400 would be 0 / 0, a NaN that clamps to the
// overflow value.
double Scaled(double m, int e) {
  return m == 0.0 ? 0.0 : m / std::pow(10.0, -e);
}

void KeyAsTyped(MachineState& m, const ParsedNumber& p, bool negative, double magnitude) {
  LiftStack(m);
  m.Work.DigitCount = p.digits;
  m.Work.DecimalCount = p.decimals >= 1 ? p.decimals : -1;
  m.Work.StartNewNumber = 0;
  m.Mode.EntryState = kKeying;
  m.Display.MantissaNegative = negative;
  m.Display.ExponentNegative = false;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", p.decimals, magnitude);
  m.Display.EntryText = text;
  FormatEntry(m, m.Work.DecimalCount);
  if (p.exponent != 0) {
    SetPrefix(m, kPrefixExponent);
    m.Display.ExponentNegative = false;
    m.Work.DigitCount = std::abs(p.exponent) >= 10 ? 2 : 1;
    FormatExponentEntry(m, p.exponent);
  }
}

void StoreFinished(MachineState& m, bool negative, double magnitude) {
  SetPrefix(m, kNoPrefix);
  m.X.tag = kTagNumber;
  m.Mode.EntryState = kComputed;
  bool overflow = false;
  m.X.re = RoundToTenDigits(negative ? -magnitude : magnitude, overflow);
  NoteOverflow(m, overflow);
  ShowXAndFinish(m, kLiftEnable);
}

}  // namespace

ParsedNumber ParseNumberText(std::string_view text) {
  TextCursor c(text);
  while (c.Peek() == ' ') c.Skip();
  double sign = 1.0;
  if (c.Peek() == '-' || c.Peek() == '+') {
    sign = c.Peek() == '-' ? -1.0 : 1.0;
    c.Skip();
  }
  ParsedNumber p;
  double m = 0.0;
  if (c.Peek() == '0') {
    p.found = true;
    while (c.Peek() == '0') c.Skip();
  }
  if (IsDigit(c.Peek())) {
    p.found = true;
  } else {
    p.digits = 1;  // a number without integer digits counts its leading zero
  }
  while (IsDigit(c.Peek()) && m < kMaxMagnitude) {
    m = m * 10.0 + (c.Peek() - '0');
    p.digits += 1;
    c.Skip();
  }
  if (m >= kMaxMagnitude) {
    p.found = true;
    p.mantissa = sign;
    p.exponent = kOverflowExponent;
    return p;
  }
  if (c.Peek() == '.') {
    c.Skip();
    if (IsDigit(c.Peek())) p.found = true;
    while (IsDigit(c.Peek()) && !(m != 0.0 && m <= kMinMagnitude)) {
      p.decimals += 1;
      p.digits += 1;
      m += (c.Peek() - '0') / std::pow(10.0, p.decimals);
      c.Skip();
    }
    if (m != 0.0 && m <= kMinMagnitude) {
      p.found = true;
      p.mantissa = sign;
      p.exponent = -kOverflowExponent;
      return p;
    }
  }
  m *= sign;
  int e = ReadExponent(c);
  const double u = Scaled(m, e);
  if (std::fabs(u) > kMaxMagnitude) {
    m = u > 0 ? 1.0 : -1.0;
    e = kOverflowExponent;
    p.digits = 0;
    p.decimals = 0;
  } else if (std::fabs(u) <= kMinMagnitude) {
    m = 0.0;
    e = 0;
    p.digits = 0;
    p.decimals = 0;
  }
  p.mantissa = m;
  p.exponent = e;
  return p;
}

void CopyX(MachineState& m) {
  SetPrefix(m, kNoPrefix);
  char text[48];
  std::snprintf(text, sizeof text, "%.10G", m.X.re);
  m.platform->SetClipboardText(text);
}

void PasteX(MachineState& m) {
  SetPrefix(m, kNoPrefix);
  const std::optional<std::string> text = m.platform->ClipboardText();
  if (!text) return;
  PasteNumberText(m, *text);
}

void PasteNumberText(MachineState& m, std::string_view text) {
  SetPrefix(m, kNoPrefix);
  const ParsedNumber p = ParseNumberText(text);
  // Nothing to paste leaves a number being keyed as it was: ending it here
  // without finishing would let the next digit extend a text X no longer
  // follows.
  if (!p.found) return;
  TerminateEntry(m);
  const bool negative = p.mantissa < 0;
  const double magnitude = std::fabs(p.mantissa);
  const double v = Scaled(magnitude, p.exponent);
  // Entry shows two exponent digits: a number whose exponent needs three
  // (0.5e100, 9.99999999e-100) goes in finished, as CHS would otherwise act
  // on an exponent the display cannot show.
  const bool exponentFits = std::abs(p.exponent) <= kExponentLimit;
  if (p.digits <= kMaxKeyedDigits && v <= kMaxMagnitude && v != 0.0 && exponentFits) {
    KeyAsTyped(m, p, negative, magnitude);
  } else {
    StoreFinished(m, negative, v);
  }
}

}  // namespace quillix
