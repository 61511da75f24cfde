#pragma once

// Opens the calculator window through the module that holds the window's
// code and its Qt libraries, loaded only now so that batch mode never loads
// them (shell/module_files.h says where it is looked for). Does not itself
// know Qt.

#include <filesystem>
#include <functional>
#include <optional>

#include "shell/face/face_view.h"
#include "shell/face/screen.h"

namespace quillix {

// What the command line asked of the window; anything unset is the
// window's own choice (the remembered zoom and place, the data directory's
// state file).
struct WindowOptions {
  Screen screen = kDefaultScreen;
  std::optional<int> layout;
  std::optional<double> zoom;
  UserSkin skin;
  std::optional<std::filesystem::path> stateFile;
  // Called once the window is up, before its first event: tests queue
  // their events here.
  std::function<void()> started;
};

// The name the module exports its entry under: int (*)(const WindowOptions*).
inline constexpr char kWindowEntry[] = "QuillixRunCalculatorWindow";

// Runs the window until it is closed; the process exit status. 1 with the
// reason on stderr when the module cannot be loaded.
int RunWindowModule(const WindowOptions& options);

}  // namespace quillix
