#pragma once

namespace quillix {

// Opens the calculator window and runs it until it is closed or the ON key
// ends it. Returns the process exit status: 0, or 1 when the window, its
// renderer or its font cannot be had (the reason is on stderr).
int RunCalculatorWindow();

}  // namespace quillix
