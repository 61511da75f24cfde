#pragma once

// The desktop window: SDL's events turned into the session's verbs, and the
// session's canvas shown through a streaming texture. It decides nothing of
// its own about keys, layouts or saving.

#include "shell/window_module.h"

namespace quillix {

// Opens the calculator window and runs it until it is closed or the ON key
// ends it. Returns the process exit status: 0; 1 when the face's fonts are
// missing, there is no display or SDL cannot start; 4 when the state file
// could not be written at the end; 16 when the window or its renderer cannot
// be created; 255 when another window of this user runs (it is brought to
// the front).
int RunCalculatorWindow(const WindowOptions& options);

}  // namespace quillix
