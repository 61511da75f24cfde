#pragma once

#include <SDL.h>

#include <optional>

#include "core/state.h"

namespace quillix {

// The key of the face a physical key stands for: digits, point, the four
// arithmetic keys, Enter, Backspace (<-), f and g, from the main keyboard or
// the keypad. Escape stands for ON, but only while ON would cancel something
// (a message or a pending prefix); it never closes the calculator.
std::optional<KeyCellId> ShortcutCell(const SDL_Keysym& key, const MachineState& m);

}  // namespace quillix
