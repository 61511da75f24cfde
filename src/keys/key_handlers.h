#pragma once

// What each cell of the face does: on release in run mode, while pressed, and
// on release in program mode. The labels are in core/keytable.h, in the same
// column and row order.

#include "core/keytable.h"

namespace quillix {

struct KeyHandlers {
  KeyHandler RunHandler;
  KeyHandler KeyDownHandler;
  KeyHandler ProgramHandler;
};

// The handlers of a valid cell (see IsValidCell).
const KeyHandlers& HandlersAt(KeyCellId id);

}  // namespace quillix
