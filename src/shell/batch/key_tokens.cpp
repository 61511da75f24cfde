/*
 * Turns a blank-separated key sequence into a list of actions, or into an error and no actions at
 * all. ParseKeySequence splits the words and ParseToken tries each as a number, a prefixed form, a
 * command and last a key name. Each action is stamped with its word's position, which TokenAt
 * turns back into the word.
 */
#include "shell/batch/key_tokens.h"

#include <optional>
#include <sstream>

#include "base/plain_text.h"
#include "core/keytable.h"
#include "keys/key_names.h"

namespace quillix {
namespace {

std::optional<BatchAction> NamedKey(std::string_view token) {
  const std::optional<KeyCellId> cell = KeyCellNamed(token);
  if (!cell) return std::nullopt;
  return BatchAction{BatchAction::Kind::Tap, cell->column, cell->row, 0};
}

// Far beyond the largest window, and far from where the hit test's
// arithmetic could overflow.
constexpr int kFarthestPoint = 10000;

// A coordinate that could not be parsed counts as out of reach, so ParsePoint may dereference both
// after this one test. The limits are included: 10000 passes, 10001 does not.
bool InReach(std::optional<int> coordinate) {
  return coordinate && *coordinate >= -kFarthestPoint && *coordinate <= kFarthestPoint;
}

// "X,Y": a pen action at that point.
std::optional<BatchAction> ParsePoint(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = ParseInt(text.substr(0, comma));
  const auto y = ParseInt(text.substr(comma + 1));
  if (!InReach(x) || !InReach(y)) return std::nullopt;
  BatchAction pen{BatchAction::Kind::Pen};
  pen.x = *x;
  pen.y = *y;
  return pen;
}

// Appends the token's actions to `out`, or sets `reason` and appends nothing.
bool ParseToken(std::string_view token, std::vector<BatchAction>& out, std::string& reason) {
  // One word can give several actions: 12.5 becomes four taps.
  if (IsNumberWord(token)) {
    for (const KeyCellId cell : NumberWordCells(token)) {
      out.push_back(BatchAction{BatchAction::Kind::Tap, cell.column, cell.row, 0});
    }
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
    // The first colon after the prefix parts time from key: hold:3500:SQRT gives 3500 and SQRT.
    // Without one both stay empty and the test below refuses the token.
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
    // A key is tried before a point, as a cell such as @3,2 has a comma too.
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
    reason =
        "down needs one key or a point (each coordinate from -10000 to 10000), as in down:SQRT "
        "or down:14,126";
    return false;
  }
  static constexpr struct {
    std::string_view word;
    BatchAction::Kind kind;
  } kCommands[] = {{"UNDO", BatchAction::Kind::Undo},
                   {"REDO", BatchAction::Kind::Redo},
                   {"COPY", BatchAction::Kind::Copy},
                   {"PASTE", BatchAction::Kind::Paste}};
  for (const auto& command : kCommands) {
    if (upper == command.word) {
      out.push_back(BatchAction{command.kind});
      return true;
    }
  }
  if (upper == "UP") {
    out.push_back(BatchAction{BatchAction::Kind::Up, 0, 0, 0});
    return true;
  }
  if (upper.rfind("PEN:", 0) == 0) {
    const auto pen = ParsePoint(std::string_view(upper).substr(4));
    if (!pen) {
      reason =
          "a pen tap is pen:X,Y in client pixels of the window, each from -10000 to 10000, as in "
          "pen:14,126";
      return false;
    }
    out.push_back(*pen);
    return true;
  }
  if (const auto key = NamedKey(token)) {
    out.push_back(*key);
    return true;
  }
  // The word is never empty, since >> skips blanks, so its first character can be read.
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
    // Marks where this word's actions begin. In "SQRT 12.5" the second word starts at index 1, and
    // actions 1 to 4 all get position 2.
    const std::size_t first = actions.size();
    if (!ParseToken(token, actions, reason)) {
      error = TokenError{token, position, reason};
      ok = false;
      // Actions of earlier, good words are dropped too, so a sequence with a bad word does not run
      // in part.
      return {};
    }
    for (std::size_t i = first; i < actions.size(); ++i) actions[i].token = position;
  }
  return actions;
}

// Positions count from 1 and words are split as in ParseKeySequence, so the two must change
// together. Position 0 gives an empty string.
std::string TokenAt(std::string_view sequence, int position) {
  std::istringstream words{std::string(sequence)};
  std::string token;
  for (int i = 0; i < position && words >> token; ++i) {
  }
  return token;
}

}  // namespace quillix
