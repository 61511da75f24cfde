#pragma once

// The desktop window on Qt: the face widget around the shared session, the
// timers, the saves as work is done, and the start and end of the window.
// It decides nothing of its own about keys, layouts or saving.

#include "shell/window_module.h"

namespace quillix {

// Opens the calculator window and runs it until it is closed or the ON key
// ends it. Returns the process exit status: 0; 1 when the face's fonts are
// missing or there is no display; 2 when the state file cannot serve; 4
// when the state file could not be written at the end; 255 when another
// window of this user runs (it is brought to the front).
int RunCalculatorWindow(const WindowOptions& options);

}  // namespace quillix
