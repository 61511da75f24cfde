// The names of the keys as typed on a command line or in a program listing
// ("ENTER", "SQRT", "X<>Y", "@4,3"), and the number words ("100", "1.5") that
// stand for their digit keys one by one. The names are the keys' own
// (core/key_labels.h); what a key does is the key table's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"

namespace quillix {

// The cell a key name stands for, in any case; "@COLUMN,ROW" names a cell
// directly.
std::optional<KeyCellId> KeyCellNamed(std::string_view name);

// Digits with at most one point, two characters or more.
bool IsNumberWord(std::string_view word);
// The digit and point keys of a number word, in order.
std::vector<KeyCellId> NumberWordCells(std::string_view word);

// The key names, blank-separated, for help texts.
std::string KeyNamesHelp();

}  // namespace quillix
