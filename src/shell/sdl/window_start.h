#pragma once

// Everything the window does with SDL before and after its event loop: SDL
// and the display, the one-window-per-user claim, the first size and place
// of the window, the renderer, and the settings kept for the next start.

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/session.h"
#include "shell/single_instance.h"
#include "shell/state_file_lock.h"
#include "shell/window_module.h"
#include "shell/window_settings.h"

namespace quillix {

inline constexpr int kNoWindowSystem = 1;
inline constexpr int kAnotherWindowRuns = 255;
// How the window is named to whoever finds its state file locked.
inline constexpr const char* kWindowHolder = "the calculator window";

// SDL's video for the lifetime of the window.
class SdlSystem {
 public:
  SdlSystem() = default;
  ~SdlSystem();
  SdlSystem(const SdlSystem&) = delete;
  SdlSystem& operator=(const SdlSystem&) = delete;

  // 0, or the exit status with the reason said on stderr.
  int Start();

 private:
  bool started_ = false;
};

// Says what failed with SDL's reason; returns `status`.
int FailWith(const char* what, int status = kNoWindowSystem);

struct InstanceClaim {
  std::unique_ptr<InstanceGuard> guard;
  bool otherRuns = false;
};
// One window per user: a second start raises the first.
InstanceClaim ClaimTheWindow();
// From the guard's thread: asks the event loop to bring the window forward.
void PostRaiseRequest();
bool IsRaiseRequest(const SDL_Event& event);

struct WindowStart {
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  WindowSize size;
  WindowSize minimum;
};
// The first window: the zoom and shape asked for or remembered, never
// larger than the desktop's usable area; the remembered place while it is
// on a connected display. Leaves the session showing the face of that
// shape and bounds its zoom keys by the desktop.
WindowStart PlanWindow(Session& session, const WindowOptions& options,
                       const WindowSettings& settings);
// What the next start restores.
WindowSettings SettingsOf(const Session& session, SDL_Window* window);

// Our icon on the window.
void SetIcon(SDL_Window* window);

// The state file the window starts from: the command line's, else the data
// directory's; nothing (said on stderr) when there is none.
std::optional<std::filesystem::path> StateFileOf(const WindowOptions& options);

struct WindowStateFile {
  std::optional<std::filesystem::path> file;
  std::unique_ptr<StateFileLock> lock;  // held for the window's lifetime
};
// The window's state file and its lock, before the face opens: 0, or the
// exit status after saying why (on stderr and in a message): 2 for a path
// that cannot be a state file, 255 when another calculator holds it or its
// lock file cannot be trusted.
int ClaimStateFile(const WindowOptions& options, WindowStateFile& state);
// What the session has to say about its state file (its work kept beside
// it, and why): on stderr and in a message to dismiss.
void TellAboutStateFile(Session& session);
// Says that the file cannot serve (stderr and a message); returns 2.
int RefuseStateFile(const std::string& file, const std::string& problem);
// The window's settings and the state file at the end; the exit status: 0,
// or 4 when the state file could not be written.
int SaveAtEnd(Session& session, SDL_Window* window,
              const std::optional<std::filesystem::path>& settingsFile);

// Accelerated where there is a GPU; SDL's own software renderer where
// there is none, rather than a software OpenGL stack.
SDL_Renderer* CreateRenderer(SDL_Window* window);

}  // namespace quillix
