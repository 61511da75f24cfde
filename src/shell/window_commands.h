#pragma once

// What each command of the window is called, the same in its menu, its
// keyboard-shortcuts window and `quillix --help`.

#include <string_view>

#include "shell/keyboard_map.h"

namespace quillix {

std::string_view CommandName(WindowCommand command);

// The chords that open the window's menu, which holds every command.
inline constexpr std::string_view kMenuChords = "F10, Shift+F10, the Menu key or a right click";

}  // namespace quillix
