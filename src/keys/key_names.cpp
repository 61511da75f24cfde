/*
 * Translates typed words into key cells and lists the accepted names for help. A name is tried
 * against the spellings in the key labels first and as an "@" position last. Number words take a
 * separate path: IsNumberWord has to accept a word before NumberWordCells splits it, because the
 * split checks nothing.
 */
#include "keys/key_names.h"

#include "base/plain_text.h"
#include "core/keytable.h"

namespace quillix {
namespace {

// The order the help text lists the keys in: digits and arithmetic first.
// Every key once, which the compiler checks.
constexpr Key kHelpOrder[] = {
    Key::Zero,      Key::One,      Key::Two,       Key::Three,     Key::Four,   Key::Five,
    Key::Six,       Key::Seven,    Key::Eight,     Key::Nine,      Key::Point,  Key::Add,
    Key::Subtract,  Key::Multiply, Key::Divide,    Key::Enter,     Key::Chs,    Key::Eex,
    Key::BackArrow, Key::Sto,      Key::Rcl,       Key::Gto,       Key::Gsb,    Key::F,
    Key::G,         Key::Sst,      Key::RunStop,   Key::On,        Key::Sin,    Key::Cos,
    Key::Tan,       Key::Sqrt,     Key::Exp,       Key::CommonExp, Key::Power,  Key::Reciprocal,
    Key::RollDown,  Key::Exchange, Key::SigmaPlus, Key::Normal,    Key::Memory,
};

template <int N>
constexpr bool EveryKeyOnce(const Key (&keys)[N]) {
  // With the length equal to the key count, finding no duplicate also proves that no key is
  // missing.
  if (N != kKeyCount) return false;
  bool seen[kKeyCount] = {};
  for (Key k : keys) {
    if (seen[IndexOf(k)]) return false;
    seen[IndexOf(k)] = true;
  }
  return true;
}
static_assert(EveryKeyOnce(kHelpOrder), "the help lists every key once");

// "@COLUMN,ROW" after the "@".
std::optional<KeyCellId> CellByPosition(std::string_view position) {
  const std::size_t comma = position.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto column = ParseInt(position.substr(0, comma));
  const auto row = ParseInt(position.substr(comma + 1));
  // Both numbers must have parsed before they are dereferenced. A valid cell need not carry a key;
  // HandlersAt gives such a cell handlers that do nothing.
  if (!column || !row || !IsValidCell(*column, *row)) return std::nullopt;
  return KeyCellId{*column, *row};
}

}  // namespace

std::optional<KeyCellId> KeyCellNamed(std::string_view name) {
  // Only the typed name is converted, so a spelling in the labels has to be in capitals to match.
  const std::string upper = Upper(name);
  for (int i = 0; i < kKeyCount; ++i) {
    const Key key = static_cast<Key>(i);
    for (std::string_view typed : LabelsOf(key).typed) {
      // Unused spelling slots are empty; without this test an empty name would match the first of
      // them.
      if (!typed.empty() && typed == upper) return CellOf(key);
    }
  }
  // A lone "@" fails the size test and names nothing.
  if (upper.size() > 1 && upper[0] == '@') return CellByPosition(std::string_view(upper).substr(1));
  return std::nullopt;
}

bool IsNumberWord(std::string_view word) {
  // A single character such as "5" or "." is not a number word.
  if (word.size() < 2) return false;
  int points = 0;
  for (char c : word) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // ".5" and "5." pass with one point, while "1.2.3" and ".." have two and fail.
  return points <= 1;
}

std::vector<KeyCellId> NumberWordCells(std::string_view word) {
  std::vector<KeyCellId> cells;
  // "1.5" becomes the cells of 1, the point and 5. Any other character would hand DigitCell a
  // value outside 0-9.
  for (char c : word) cells.push_back(c == '.' ? kPointCell : DigitCell(c - '0'));
  return cells;
}

std::string KeyNamesHelp() {
  std::string names;
  for (Key key : kHelpOrder) {
    for (std::string_view typed : LabelsOf(key).typed) {
      // Skipping empty slots keeps double blanks out of the list; a key with several spellings
      // contributes each one.
      if (typed.empty()) continue;
      if (!names.empty()) names += ' ';
      names += typed;
    }
  }
  return names;
}

}  // namespace quillix
