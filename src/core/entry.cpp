/*
 * Builds a number key by key as text in Display.EntryText, with its counters in Work, and turns it
 * into X when the entry ends. The first key finds StartNewNumber set, lifts the stack and starts
 * the text; later keys extend it while X.re keeps its old value. TerminateKeyedEntry then reads
 * mantissa, exponent and sign back into X, and FinishOperation resets the counters for the next
 * number. DigitCount counts mantissa digits until EnterExponent, and exponent digits after it.
 */
#include "core/entry.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/rounding.h"
#include "core/display.h"
#include "core/prefix.h"
#include "core/state.h"
#include "matrix/matrix_arithmetic.h"
#include "matrix/matrix_operation.h"

namespace quillix {
namespace {

inline constexpr int kMaxMantissaDigits = 10;

// The exponent lives only as text between keys. "-05" reads as -5 but "-00" reads as 0, so the
// sign of a zero exponent is known only from ExponentNegative.
int EntryExponent(const MachineState& m) {
  // Most numbers are keyed without one.
  if (m.Display.ExponentText.empty()) return 0;
  return static_cast<int>(std::strtol(m.Display.ExponentText.c_str(), nullptr, 10));
}

// The keyed mantissa times 10^exponent, correctly rounded: its digits as an
// integer, scaled by the power of ten the point and the exponent make.
double EntryValue(const MachineState& m, int exponent) {
  // Integers of 15 digits are below 2^53, so a double holds them exactly. "12.5" with exponent 3
  // gives digits 125 and decimals 1, scaled by 10^2 to 12500.
  constexpr int kExactDigits = 15;
  std::int64_t digits = 0;
  int count = 0;
  int decimals = 0;
  bool point = false;
  for (const char c : m.Display.EntryText) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9' && count < kExactDigits) {
      digits = digits * 10 + (c - '0');
      ++count;
      if (point) ++decimals;
    } else {  // not a mantissa as keying makes them: read the text
      return std::strtod((m.Display.EntryText + "e" + std::to_string(exponent)).c_str(), nullptr);
    }
  }
  return ScaleByPowerOfTen(static_cast<double>(digits), exponent - decimals);
}

void StartNumber(MachineState& m, const char* initialText) {
  LiftStack(m);
  m.Work.StartNewNumber = 0;
  m.Mode.EntryState = kKeying;
  m.Display.MantissaNegative = false;
  m.Display.ExponentNegative = false;
  m.Work.DecimalCount = -1;
  m.Display.EntryText = initialText;
}

// Takes a magnitude: EntryValue leaves out MantissaNegative.
bool InKeyingRange(double v) {
  return v > kMinMagnitude && v <= kMaxMagnitude;
}

// An exponent that takes the number out of range ends the entry at once,
// clamped or flushed by the ten-digit rounding.
void EndEntryIfOutOfRange(MachineState& m, int exponent) {
  if (InKeyingRange(EntryValue(m, exponent))) return;
  // Must run while EntryState is still kKeying, or X would not be set from the text. It reads the
  // exponent from ExponentText, so callers format the new exponent before they come here.
  TerminateEntry(m);
  m.Mode.EntryState = kComputed;
  SetPrefix(m, kNoPrefix);
  ShowXAndFinish(m, kLiftEnable);
}

// With the lift disabled, the next number replaces this zero instead of pushing it up; the 0 for
// clearImag lets X.im survive that entry. `keying` leaves the state at kKeying, so a CHS that
// follows acts on the entry text "0" and not on X.
void ClearX(MachineState& m, bool keying) {
  FinishOperation(m, kLiftDisable, 0);
  m.X.re = 0.0;
  m.X.tag = kTagNumber;
  if (keying) m.Mode.EntryState = kKeying;
  ShowX(m);
}

}  // namespace

void TerminateKeyedEntry(MachineState& m) {
  const double sign = m.Display.MantissaNegative ? -1.0 : 1.0;
  bool overflow = false;
  m.X.re = RoundToTenDigits(sign * EntryValue(m, EntryExponent(m)), overflow);
  NoteOverflow(m, overflow);
  m.X.tag = kTagNumber;
  if (m.Mode.PrefixState == kPrefixExponent) m.Mode.PrefixState = kNoPrefix;
  m.Work.ExponentEntry = 0;
  m.Mode.EntryState = kComputed;
}

void EnterDigit(MachineState& m, int digit) {
  if (m.Work.DigitCount >= kMaxMantissaDigits) return;
  // Counted before StartNumber, which leaves DigitCount alone.
  m.Work.DigitCount += 1;
  int decimals = -1;
  if (m.Work.StartNewNumber) {
    StartNumber(m, "");
    m.Work.ExponentEntry = 0;
    if (m.Work.ClearImagOnEntry == 1) m.X.im = 0.0;
  } else if (m.Work.DecimalCount >= 0) {
    // DecimalCount is -1 without a point, 0 just after it, then the number of decimals: keying 1.5
    // takes it through -1, 0 and 1.
    decimals = ++m.Work.DecimalCount;
  }
  m.Display.EntryText += static_cast<char>('0' + digit);
  FormatEntry(m, decimals);
  if (m.Mode.PrefixState != 0) SetPrefix(m, kNoPrefix);
}

void EnterDecimalPoint(MachineState& m) {
  // EnterExponent sets state 9, so a point is ignored while the exponent is being keyed.
  if (m.Mode.PrefixState == 9) return;
  if (m.Work.StartNewNumber) {
    StartNumber(m, "0");
    // The "0" put before a leading point counts as a digit, which leaves room for nine decimals.
    m.Work.DigitCount += 1;
  }
  if (m.Work.DecimalCount < 0) {
    m.Work.DecimalCount = 0;
    m.Display.EntryText += '.';
    FormatEntry(m, 0);
  }
  SetPrefix(m, kNoPrefix);
}

void EnterExponent(MachineState& m) {
  if (m.Mode.PrefixState == 9) return;
  if (m.Work.StartNewNumber) {
    // EEX with no number begun stands for a mantissa of 1.
    StartNumber(m, "1");
    m.Work.DigitCount = 1;
    FormatEntry(m, -1);
  }
  m.Display.ExponentNegative = false;
  m.Work.DigitCount = 0;
  SetPrefix(m, 9);
  FormatExponentEntry(m, 0);
}

void EnterExponentDigit(MachineState& m, int digit) {
  const int e = EntryExponent(m);
  if (m.Work.DigitCount < 2) m.Work.DigitCount += 1;
  int exponent = 0;
  // Keeps the last two digits keyed: 12 then 5 gives 25. The remainder takes the sign of e, so -12
  // then 5 gives -20 - 5 = -25.
  if (e >= 1) {
    exponent = (e % 10) * 10 + digit;
  } else if (e < 0) {
    exponent = (e % 10) * 10 - digit;
  } else {
    exponent = m.Display.ExponentNegative ? -digit : digit;
  }
  FormatExponentEntry(m, exponent);
  EndEntryIfOutOfRange(m, exponent);
}

void ChangeSign(MachineState& m) {
  if (m.Mode.EntryState == kKeying) {
    // Only the flag changes here; the sign reaches X when the entry ends.
    m.Display.MantissaNegative = !m.Display.MantissaNegative;
    FormatEntry(m, m.Work.DecimalCount);
    return;
  }
  if (IsDescriptor(m.X)) {
    const int matrix = MatrixIndexOf(m.X);
    // The descriptor in X stays as it is; the matrix it names is negated.
    if (IsMatrixIndex(matrix)) NegateMatrix(m.Matrices[matrix]);
  } else {
    m.X.re = -m.X.re;
  }
  ShowXAndFinish(m, kLiftEnable);
}

void ChangeExponentSign(MachineState& m) {
  // Flipped before formatting, because a zero exponent shows its minus from this flag alone.
  m.Display.ExponentNegative = !m.Display.ExponentNegative;
  const int e = EntryExponent(m);
  FormatExponentEntry(m, -e);
  EndEntryIfOutOfRange(m, -e);
}

void BackArrow(MachineState& m) {
  // With the overflow flag set, the key only clears the flag and leaves the number for the next
  // press.
  if (FlagSet(m, kFlagOverflow)) {
    ClearFlag(m, kFlagOverflow);
    return;
  }
  if (m.Mode.EntryState != kKeying) {
    ClearX(m, false);
    return;
  }
  const int digits = m.Work.DigitCount;
  const int decimals = m.Work.DecimalCount;
  if (digits <= 1 && decimals < 0) {
    ClearX(m, false);
    m.Mode.EntryState = kComputed;
    return;
  }
  if (digits < 1) return;
  std::string& text = m.Display.EntryText;
  if (!text.empty()) text.pop_back();
  // The point is not a digit, so removing it leaves DigitCount alone. From 1.5 the presses give
  // "1.", then "1", then a cleared X.
  if (decimals < 0) {
    m.Work.DigitCount -= 1;
  } else if (decimals > 0) {
    m.Work.DecimalCount -= 1;
    m.Work.DigitCount -= 1;
  } else {
    m.Work.DecimalCount = -1;
  }
  FormatEntry(m, m.Work.DecimalCount);
}

void ExponentBackArrow(MachineState& m) {
  int e = EntryExponent(m);
  if (e != 0) {
    m.Work.DigitCount -= 1;
    // Division truncates toward zero: -12 becomes -1, then "-00". The next press drops the minus,
    // and the one after returns to the mantissa.
    e /= 10;
    FormatExponentEntry(m, e);
    return;
  }
  if (m.Display.ExponentNegative) {
    m.Display.ExponentNegative = false;
    FormatExponentEntry(m, 0);
    return;
  }
  const std::string& text = m.Display.EntryText;
  const bool hasPoint = text.find('.') != std::string::npos;
  // EnterExponent had zeroed the count, so it is rebuilt from the text: "12.5" has 4 characters
  // and 3 digits.
  m.Work.DigitCount = static_cast<int>(text.size()) - (hasPoint ? 1 : 0);
  m.Work.ExponentEntry = 0;
  m.Mode.PrefixState = kNoPrefix;
  FormatEntry(m, m.Work.DecimalCount);
}

void ClearXKey(MachineState& m) {
  ClearX(m, true);
}

}  // namespace quillix
