#pragma once

// What each key is called, written once: the labels a listing and program
// text store, the glyphs printed on the face, the names a screen reader
// speaks, the names typed in batch mode, and what the key is (a digit, one
// of A to E, on the keyboard or not). The shells read these rows; none
// keeps labels of its own.

#include <string_view>

#include "core/key.h"

namespace quillix {

enum LabelSlot { kPrimaryLabel = 0, kFLabel = 1, kGLabel = 2 };

inline constexpr int kLetterKeys = 5;  // A to E

struct KeyFacts {
  int digit = -1;   // 0-9 for a digit key
  int letter = -1;  // 0-4 for the key whose f label is A-E
  bool onKeyboard = true;
};

// Three texts: the key's own, its f and its g function (UTF-8).
struct KeyLabels {
  std::string_view listed[3];   // as steps are listed and program text stores them
  std::string_view printed[3];  // as the face shows them
  std::string_view spoken[3];   // as a person says them aloud
  std::string_view typed[2];    // batch-mode names, upper case; a second one or empty
  KeyFacts facts;
};

const KeyLabels& LabelsOf(Key key);
// Empty labels for a cell without a key; ENTER's lower cell is ENTER.
const KeyLabels& LabelsAt(KeyCellId cell);

// The key of a digit 0-9, and of a letter 0-4 (A-E).
Key KeyOfDigit(int digit);
Key KeyOfLetter(int letter);

}  // namespace quillix
