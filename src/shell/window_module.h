#pragma once

// Opens the calculator window through the module that holds the window's
// code and its SDL libraries, loaded from beside the executable only now, so
// that batch mode never loads them. Does not itself know SDL.

namespace quillix {

// The name the module exports its entry under: int (*)(void).
inline constexpr char kWindowEntry[] = "QuillixRunCalculatorWindow";

// Runs the window until it is closed; the process exit status. 1 with the
// reason on stderr when the module cannot be loaded.
int RunWindowModule();

}  // namespace quillix
