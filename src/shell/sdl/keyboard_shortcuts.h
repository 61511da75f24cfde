#pragma once

// SDL's key events in the keyboard map's own terms; what each key does is
// decided by shell/keyboard_map, not here.

#include <SDL.h>

#include <optional>

#include "shell/keyboard_map.h"

namespace quillix {

// The key as the keyboard map names it, or nothing for keys it has no name
// for (Alt and the system key are left to the desktop). Shift+= and Shift+8
// give "+" and "*", as they are printed on the common US layout.
std::optional<PcKey> PcKeyOf(const SDL_Keysym& key);

}  // namespace quillix
