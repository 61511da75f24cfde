#include "shell/batch/key_tokens.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>

#include "core/keytable.h"

namespace quillix {
namespace {

struct KeyName {
  std::string_view name;  // upper case
  KeyCellId cell;
};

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

std::string Upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

std::optional<int> ParseInt(std::string_view s) {
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<BatchAction> NamedKey(std::string_view token) {
  const std::string upper = Upper(token);
  for (const KeyName& k : kKeyNames) {
    if (k.name == upper) return BatchAction{BatchAction::Kind::Tap, k.cell.column, k.cell.row, 0};
  }
  if (upper.size() > 1 && upper[0] == '@') {
    const std::size_t comma = upper.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto column = ParseInt(std::string_view(upper).substr(1, comma - 1));
    const auto row = ParseInt(std::string_view(upper).substr(comma + 1));
    if (!column || !row || *column < 0 || *column >= kKeyColumns || *row < 0 || *row >= kKeyRows) {
      return std::nullopt;
    }
    return BatchAction{BatchAction::Kind::Tap, *column, *row, 0};
  }
  return std::nullopt;
}

// "X,Y": a pen action at that point.
std::optional<BatchAction> ParsePoint(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = ParseInt(text.substr(0, comma));
  const auto y = ParseInt(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  BatchAction pen{BatchAction::Kind::Pen};
  pen.x = *x;
  pen.y = *y;
  return pen;
}

bool IsNumberToken(std::string_view token) {
  if (token.size() < 2) return false;
  int points = 0;
  for (char c : token) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return points <= 1;
}

bool ParseToken(std::string_view token, std::vector<BatchAction>& out, std::string& reason) {
  if (IsNumberToken(token)) {
    for (char c : token) out.push_back(*NamedKey(std::string_view(&c, 1)));
    return true;
  }
  const std::string upper = Upper(token);
  if (upper.rfind("WAIT:", 0) == 0) {
    const auto ms = ParseInt(std::string_view(upper).substr(5));
    if (!ms || *ms < 0) {
      reason = "wait needs a number of milliseconds, as in wait:500";
      return false;
    }
    out.push_back(BatchAction{BatchAction::Kind::Wait, 0, 0, *ms});
    return true;
  }
  if (upper.rfind("HOLD:", 0) == 0) {
    const std::string_view rest = std::string_view(token).substr(5);
    const std::size_t colon = rest.find(':');
    const auto ms =
        colon == std::string_view::npos ? std::nullopt : ParseInt(rest.substr(0, colon));
    const auto key =
        colon == std::string_view::npos ? std::nullopt : NamedKey(rest.substr(colon + 1));
    if (!ms || *ms < 0 || !key) {
      reason = "hold needs milliseconds and one key, as in hold:3500:SQRT";
      return false;
    }
    out.push_back(BatchAction{BatchAction::Kind::Hold, key->column, key->row, *ms});
    return true;
  }
  if (upper.rfind("DOWN:", 0) == 0) {
    const std::string_view what = std::string_view(upper).substr(5);
    if (auto key = NamedKey(what)) {
      key->kind = BatchAction::Kind::Down;
      out.push_back(*key);
      return true;
    }
    if (auto point = ParsePoint(what)) {
      point->kind = BatchAction::Kind::PenDown;
      out.push_back(*point);
      return true;
    }
    reason = "down needs one key or a point, as in down:SQRT or down:14,126";
    return false;
  }
  if (upper == "UP") {
    out.push_back(BatchAction{BatchAction::Kind::Up, 0, 0, 0});
    return true;
  }
  if (upper.rfind("PEN:", 0) == 0) {
    const auto pen = ParsePoint(std::string_view(upper).substr(4));
    if (!pen) {
      reason = "a pen tap is pen:X,Y in client pixels of the window, as in pen:14,126";
      return false;
    }
    out.push_back(*pen);
    return true;
  }
  if (const auto key = NamedKey(token)) {
    out.push_back(*key);
    return true;
  }
  reason = upper[0] == '@' ? "a cell is @COLUMN,ROW with column 0-10 and row 0-3" : "unknown key";
  return false;
}

}  // namespace

std::vector<BatchAction> ParseKeySequence(std::string_view sequence, TokenError& error, bool& ok) {
  std::vector<BatchAction> actions;
  std::istringstream words{std::string(sequence)};
  std::string token;
  int position = 0;
  ok = true;
  while (words >> token) {
    ++position;
    std::string reason;
    if (!ParseToken(token, actions, reason)) {
      error = TokenError{token, position, reason};
      ok = false;
      return {};
    }
  }
  return actions;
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
