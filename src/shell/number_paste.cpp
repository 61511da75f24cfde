/*
 * Reads a pasted text as exactly one number and carries numbers between X and the clipboard. Copy
 * and paste pass the same gate and take the decimal mark from the same machine setting. A paste is
 * read to its end before the machine is touched, so a refused text leaves the prefix and the entry
 * alone. What the reader hands on is in one plain form: no group marks, a point as decimal mark
 * and a capital E.
 */
#include "shell/number_paste.h"

#include <cstdio>
#include <vector>

#include "core/entry.h"
#include "core/prefix.h"
#include "core/state.h"
#include "keys/clipboard.h"
#include "keys/keys.h"
#include "keys/machine.h"

namespace quillix {
namespace {

// The spaces that may part digit groups or surround the number: a blank,
// a no-break space, a thin space, a narrow no-break space.
constexpr std::string_view kSpaces[] = {" ", "\u00A0", "\u2009", "\u202F"};
// The typographic minus, several bytes long in UTF-8, accepted beside the ASCII hyphen for the
// number and its exponent.
constexpr std::string_view kMinusSign = "\u2212";

// A cursor over text it does not own, so the text must outlive it. The position moves only over
// what was matched and so never passes the end.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(std::string_view s) {
    // Near the end substr gives a shorter piece, which cannot equal `s`, so a partial match takes
    // nothing.
    if (text_.substr(pos_, s.size()) != s) return false;
    pos_ += s.size();
    return true;
  }
  bool TakeDigit(std::string& into) {
    const char c = Peek();
    if (c < '0' || c > '9') return false;
    into += c;
    ++pos_;
    return true;
  }
  // The space at the reader, taken: its text, or empty for none.
  std::string_view TakeSpace() {
    for (std::string_view s : kSpaces) {
      if (Take(s)) return s;
    }
    return {};
  }
  void SkipSpaces() {
    while (!TakeSpace().empty()) {
    }
  }
  void SkipLineEnds() {
    while (Peek() == '\n' || Peek() == '\r' || Peek() == '\t') ++pos_;
  }
  std::size_t Position() const { return pos_; }
  void Back(std::size_t to) { pos_ = to; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string DigitsAt(Reader& r) {
  std::string digits;
  while (r.TakeDigit(digits)) {
  }
  return digits;
}

// Integer digits, grouped by threes with one separator throughout or not
// grouped at all; false for a malformed group.
bool ReadIntegerPart(Reader& r, char groupMark, std::string& digits) {
  digits = DigitsAt(r);
  // No digits is no error here: ".5" has an empty integer part, and the caller checks that a
  // fraction makes up for it.
  if (digits.empty()) return true;
  std::string separator;
  for (;;) {
    const std::size_t before = r.Position();
    std::string_view mark;
    if (r.Peek() == groupMark) {
      r.Take(std::string_view(&groupMark, 1));
      mark = std::string_view(&groupMark, 1);
    } else {
      mark = r.TakeSpace();
    }
    if (mark.empty()) return true;
    const std::string group = DigitsAt(r);
    if (group.empty()) {
      // A space after the number is only the text's end.
      r.Back(before);
      // "12 " ends the number and leaves the space for the caller, but "1,234," is refused because
      // a group mark must have digits after it.
      return mark != std::string_view(&groupMark, 1);
    }
    // Only the digits before the first separator may be fewer than three. "1,234,567" passes,
    // while "1234,567" fails because four digits stand before the first mark.
    const bool firstGroupFits = !separator.empty() || digits.size() <= 3;
    if (group.size() != 3 || !firstGroupFits) return false;
    if (separator.empty()) separator = std::string(mark);
    // The first mark found binds the later ones, so "1,234 567" is refused.
    if (separator != mark) return false;
    digits += group;
  }
}

}  // namespace

std::optional<std::string> ReadPastedNumber(std::string_view text, char decimalMark) {
  const char groupMark = decimalMark == ',' ? '.' : ',';
  Reader r(text);
  // Tabs are skipped along with line ends. The end of the text is handled in mirrored order, so
  // "\n 5 \n" is read as 5.
  r.SkipLineEnds();
  r.SkipSpaces();
  std::string number;
  if (r.Take("-") || r.Take(kMinusSign)) {
    number += '-';
  } else {
    r.Take("+");
  }
  std::string integer;
  if (!ReadIntegerPart(r, groupMark, integer)) return std::nullopt;
  std::string fraction;
  if (r.Peek() == decimalMark) {
    r.Take(std::string_view(&decimalMark, 1));
    fraction = DigitsAt(r);
  }
  // "5." gives 5 and ".5" gives 0.5, but a lone sign, a lone mark or "E5" has no digits to stand
  // on.
  if (integer.empty() && fraction.empty()) return std::nullopt;
  number += integer.empty() ? "0" : integer;
  if (!fraction.empty()) number += "." + fraction;
  if (r.Peek() == 'E' || r.Peek() == 'e') {
    r.Take(r.Peek() == 'E' ? "E" : "e");
    std::string exponent;
    if (r.Take("-") || r.Take(kMinusSign)) {
      exponent += '-';
    } else {
      r.Take("+");
    }
    const std::string digits = DigitsAt(r);
    if (digits.empty()) return std::nullopt;
    number += "E" + exponent + digits;
  }
  r.SkipSpaces();
  r.SkipLineEnds();
  // Anything left over refuses the whole text, as in "12 apples" or a second decimal mark, instead
  // of pasting the part that could be read.
  if (!r.AtEnd()) return std::nullopt;
  return number;
}

char DecimalMarkShown(const MachineState& m) {
  return m.Mode.SeparatorSwap ? ',' : '.';
}

std::string XAsCopied(const MachineState& m) {
  char text[48];
  // Up to ten significant digits without trailing zeros; from 1E+10 upwards, and below 0.0001, the
  // exponent form is used.
  std::snprintf(text, sizeof text, "%.10G", m.X.re);
  std::string copied = text;
  for (char& c : copied) {
    if (c == '.') c = DecimalMarkShown(m);
  }
  return copied;
}

bool DesktopClipboardAllowed(const MachineState& m) {
  return !m.Work.ProgramMode && !IsBusy(m) && m.Mode.EntryState != kMessageShown;
}

bool CopyXAsShown(MachineState& m) {
  if (!DesktopClipboardAllowed(m)) return false;
  // The entry is ended before XAsCopied reads X, so the text is made from X as TerminateEntry
  // leaves it.
  SetPrefix(m, kNoPrefix);
  TerminateEntry(m);
  m.platform->SetClipboardText(XAsCopied(m));
  ShowXAndFinish(m, kLiftUnchanged);
  return true;
}

PasteOutcome PasteHonestly(MachineState& m, std::string_view text) {
  // The gate comes before the reading, so even a malformed text gives NotNow while a program is
  // edited, the machine is busy or a message is up.
  if (!DesktopClipboardAllowed(m)) return PasteOutcome::NotNow;
  const std::optional<std::string> number = ReadPastedNumber(text, DecimalMarkShown(m));
  if (!number) return PasteOutcome::NotANumber;
  SetPrefix(m, kNoPrefix);
  PasteNumberText(m, *number);
  return PasteOutcome::Pasted;
}

}  // namespace quillix
