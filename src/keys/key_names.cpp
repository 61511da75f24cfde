/*
 * Translates typed key names and number words into face cells. KeyCellNamed upper-cases the word,
 * searches the name table and then tries the "@" form. Number words are a separate path:
 * IsNumberWord must accept a word before NumberWordCells splits it into keys. The help text is
 * built from the same table, so a name added there is both recognized and listed.
 */
#include "keys/key_names.h"

#include "base/plain_text.h"
#include "core/keytable.h"

namespace quillix {
namespace {

struct KeyName {
  std::string_view name;  // upper case
  KeyCellId cell;
};

// Names must be in upper case, or the search will not match them. Two names may share a cell, as
// "<-" and "BSP" do, and the help lists both in table order.
constexpr KeyName kKeyNames[] = {
    {"0", DigitCell(0)},  {"1", DigitCell(1)},  {"2", DigitCell(2)},    {"3", DigitCell(3)},
    {"4", DigitCell(4)},  {"5", DigitCell(5)},  {"6", DigitCell(6)},    {"7", DigitCell(7)},
    {"8", DigitCell(8)},  {"9", DigitCell(9)},  {".", kPointCell},      {"+", kAddCell},
    {"-", kSubtractCell}, {"*", kMultiplyCell}, {"/", kDivideCell},     {"ENTER", kEnterCell},
    {"CHS", {4, 0}},      {"EEX", {4, 1}},      {"<-", kBackArrowCell}, {"BSP", kBackArrowCell},
    {"STO", {6, 3}},      {"RCL", kRclCell},    {"GTO", {8, 1}},        {"GSB", {8, 2}},
    {"F", kFCell},        {"G", kGCell},        {"SST", {9, 1}},        {"R/S", {9, 2}},
    {"ON", kOnCell},      {"SIN", {7, 1}},      {"COS", {6, 1}},        {"TAN", {5, 1}},
    {"SQRT", {9, 0}},     {"EXP", {8, 0}},      {"10^X", {7, 0}},       {"Y^X", {6, 0}},
    {"1/X", {5, 0}},      {"RDN", {7, 2}},      {"X<>Y", {6, 2}},       {"S+", {1, 3}},
    {"PHI", {10, 0}},     {"MEM", {10, 1}},
};

// "@COLUMN,ROW" after the "@".
std::optional<KeyCellId> CellByPosition(std::string_view position) {
  // For "@4,3" the text here is "4,3": the comma is at 1, so the column is 4 and the row 3.
  const std::size_t comma = position.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto column = ParseInt(position.substr(0, comma));
  const auto row = ParseInt(position.substr(comma + 1));
  if (!column || !row || !IsValidCell(*column, *row)) return std::nullopt;
  return KeyCellId{*column, *row};
}

}  // namespace

std::optional<KeyCellId> KeyCellNamed(std::string_view name) {
  const std::string upper = Upper(name);
  for (const KeyName& k : kKeyNames) {
    if (k.name == upper) return k.cell;
  }
  // The size test leaves a lone "@" without a cell.
  if (upper.size() > 1 && upper[0] == '@') return CellByPosition(std::string_view(upper).substr(1));
  return std::nullopt;
}

bool IsNumberWord(std::string_view word) {
  // A single character such as "5" or "." is already a key name.
  if (word.size() < 2) return false;
  int points = 0;
  for (char c : word) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // "1.5" and ".5" pass with one point, "1.2.3" fails with two.
  return points <= 1;
}

std::vector<KeyCellId> NumberWordCells(std::string_view word) {
  std::vector<KeyCellId> cells;
  // Characters other than digits and the point would give a wrong digit, so the word must have
  // passed IsNumberWord.
  for (char c : word) cells.push_back(c == '.' ? kPointCell : DigitCell(c - '0'));
  return cells;
}

std::string KeyNamesHelp() {
  std::string names;
  for (const KeyName& k : kKeyNames) {
    if (!names.empty()) names += ' ';
    names += k.name;
  }
  return names;
}

}  // namespace quillix
