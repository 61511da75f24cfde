#pragma once

#include <string_view>

#include "core/state.h"

namespace quillix {

inline constexpr int kKeyColumns = 11;
inline constexpr int kKeyRows = 4;

using KeyHandler = void (*)(MachineState&);

enum LabelSlot { kPrimaryLabel = 0, kFLabel = 1, kGLabel = 2 };

// One key of the face: what it does on release in run mode, while pressed,
// and on release in program mode, and its three labels (UTF-8).
struct KeyCell {
  KeyHandler RunHandler;
  KeyHandler KeyDownHandler;
  KeyHandler ProgramHandler;
  std::string_view labels[3];
};

// Column 0 is the rightmost keyboard column, row 0 the top row; column 10
// holds the cells that are not on the keyboard.
const KeyCell& KeyAt(int column, int row);
inline const KeyCell& KeyAt(KeyCellId id) {
  return KeyAt(id.column, id.row);
}
bool IsValidCell(int column, int row);

// The integer value of a cell's primary label ("0"-"9" give 0-9).
int LabelDigit(KeyCellId id);

}  // namespace quillix
