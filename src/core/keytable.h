#pragma once

// The face's cells and their labels, the names a listing shows (defined in
// core/keytable.cpp). What a cell does lives one layer up, in
// keys/key_handlers.h, in the same column and row order.

#include <string_view>

#include "core/state.h"

namespace quillix {

inline constexpr int kKeyColumns = 11;
inline constexpr int kKeyRows = 4;

using KeyHandler = void (*)(MachineState&);

enum LabelSlot { kPrimaryLabel = 0, kFLabel = 1, kGLabel = 2 };

// One key of the face: its three labels (UTF-8).
struct KeyCell {
  std::string_view labels[3];
};

// Column 0 is the rightmost keyboard column, row 0 the top row; column 10
// holds the cells that are not on the keyboard.
const KeyCell& KeyAt(int column, int row);
inline const KeyCell& KeyAt(KeyCellId id) {
  return KeyAt(id.column, id.row);
}
bool IsValidCell(int column, int row);

// Cells the shell and the program code name directly.
inline constexpr KeyCellId kDivideCell{0, 0};
inline constexpr KeyCellId kMultiplyCell{0, 1};
inline constexpr KeyCellId kSubtractCell{0, 2};
inline constexpr KeyCellId kAddCell{0, 3};
inline constexpr KeyCellId kPointCell{2, 3};
inline constexpr KeyCellId kEnterCell{4, 2};
inline constexpr KeyCellId kEnterLowerCell{4, 3};  // the lower half of the same key
inline constexpr KeyCellId kBackArrowCell{5, 2};
inline constexpr KeyCellId kRclCell{5, 3};
inline constexpr KeyCellId kGCell{7, 3};
inline constexpr KeyCellId kFCell{8, 3};
inline constexpr KeyCellId kOnCell{9, 3};

// The cell of digit key d: 0 bottom left of the digit block, 7-8-9 on top.
constexpr KeyCellId DigitCell(int d) {
  if (d == 0) return {3, 3};
  return {3 - (d - 1) % 3, 2 - (d - 1) / 3};
}

// The integer value of a cell's primary label ("0"-"9" give 0-9).
int LabelDigit(KeyCellId id);

}  // namespace quillix
