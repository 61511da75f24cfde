#pragma once

// The cells the machine names and the labels a step lists, read from the
// keys' own tables (core/key.h, core/key_labels.h). What a key does lives
// one layer up, in keys/key_handlers.h.

#include <string_view>

#include "core/key.h"
#include "core/key_labels.h"

namespace quillix {

struct MachineState;
using KeyHandler = void (*)(MachineState&);

// Cells the shell and the program code name directly.
inline constexpr KeyCellId kDivideCell = CellOf(Key::Divide);
inline constexpr KeyCellId kMultiplyCell = CellOf(Key::Multiply);
inline constexpr KeyCellId kSubtractCell = CellOf(Key::Subtract);
inline constexpr KeyCellId kAddCell = CellOf(Key::Add);
inline constexpr KeyCellId kPointCell = CellOf(Key::Point);
inline constexpr KeyCellId kEnterCell = CellOf(Key::Enter);
inline constexpr KeyCellId kBackArrowCell = CellOf(Key::BackArrow);
inline constexpr KeyCellId kRclCell = CellOf(Key::Rcl);
inline constexpr KeyCellId kGCell = CellOf(Key::G);
inline constexpr KeyCellId kFCell = CellOf(Key::F);
inline constexpr KeyCellId kOnCell = CellOf(Key::On);

// The cell of digit key d.
inline KeyCellId DigitCell(int d) {
  return CellOf(KeyOfDigit(d));
}

// The digit 0-9 of a digit key's cell; 0 for any other cell.
inline int LabelDigit(KeyCellId id) {
  const int digit = LabelsAt(id).facts.digit;
  return digit < 0 ? 0 : digit;
}

// The label a step of the cell lists under a shift 0-2 (see LabelSlot);
// empty for a cell without a key.
inline std::string_view ListedLabel(KeyCellId id, int shift) {
  return LabelsAt(id).listed[shift];
}

}  // namespace quillix
