#pragma once

// Qt's key events in the keyboard map's own terms; what each key does is
// decided by shell/keyboard_map, not here.

#include <Qt>
#include <optional>

#include "shell/keyboard_map.h"

namespace quillix {

// The key as the keyboard map names it, or nothing for keys it has no name
// for (chords with Alt or the system key are left to the desktop). Qt gives
// the character the layout prints with Shift ("+" for Shift+= on the common
// US layout), as the map expects; letters are taken in lower case.
std::optional<PcKey> PcKeyOf(int key, Qt::KeyboardModifiers modifiers);

}  // namespace quillix
