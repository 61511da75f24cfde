#pragma once

// What each key does: on release in run mode, while pressed, and on release
// in program mode, one row per key in the keys' order (core/key.h).

#include "core/keytable.h"

namespace quillix {

struct KeyHandlers {
  KeyHandler RunHandler;
  KeyHandler KeyDownHandler;
  KeyHandler ProgramHandler;
};

const KeyHandlers& HandlersOf(Key key);
// The handlers of a valid cell (see IsValidCell); a cell without a key has
// handlers that do nothing.
const KeyHandlers& HandlersAt(KeyCellId id);

}  // namespace quillix
