#pragma once

// Everything the Qt window does before and after its event loop: the
// display, the signals that end it, the one-window-per-user claim, the state
// file and its lock, the first size and place of the window, the messages
// the user must dismiss, and the settings kept for the next start.

#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/qt/single_instance.h"
#include "shell/qt/window_settings.h"
#include "shell/session.h"
#include "shell/state_file_lock.h"
#include "shell/window_module.h"

namespace quillix {

inline constexpr int kNoWindowSystem = 1;
inline constexpr int kAnotherWindowRuns = 255;
// How the window is named to whoever finds its state file locked.
inline constexpr const char* kWindowHolder = "the calculator window";

// 0 when Qt can be started on a display a person sees (or on a platform
// asked for by name in QT_QPA_PLATFORM, as the tests do); the exit status
// with the reason said on stderr otherwise. Qt itself would abort.
int CheckDisplay();

// Whether a person can see and dismiss a message: not on a platform that
// draws into memory (offscreen, minimal), where it would wait for ever.
bool SomeoneSeesMessages();

// SIGINT, SIGTERM and SIGHUP (unless ignored, as under nohup) close the
// window, which then saves; `onSignal` runs on the window's thread once the
// event loop runs. While a message waits for the user, a signal ends the
// process at once with that message's status.
void CloseOnSignals(std::function<void()> onSignal);
// A signal closed the window: nobody may be there to read a message.
bool ClosedBySignal();

// While it lives, a lost X display (Qt then ends the process) saves the
// session's state file and ends with 1, or 4 when it could not be written.
class SaveWhenTheDisplayGoes {
 public:
  explicit SaveWhenTheDisplayGoes(Session& session);
  ~SaveWhenTheDisplayGoes();
  SaveWhenTheDisplayGoes(const SaveWhenTheDisplayGoes&) = delete;
  SaveWhenTheDisplayGoes& operator=(const SaveWhenTheDisplayGoes&) = delete;
};

// The exit's save failed and the user has been told: a display lost while
// that message shows ends the window with 4, saying only that it was lost.
void DisplayLossAfterFailedSave();

struct InstanceClaim {
  std::unique_ptr<InstanceGuard> guard;
  bool otherRuns = false;
};
// One window per user: a second start raises the first.
InstanceClaim ClaimTheWindow();

struct WindowStart {
  std::optional<QPoint> place;  // none: centred
  QSize size;
  QSize minimum;
};
// The first window: the zoom and shape asked for or remembered, never
// larger than the desktop's usable area; the remembered place while it is
// on a connected screen. Leaves the session showing the face of that
// shape and bounds its zoom keys by the desktop. `ratio` is the screen's
// device pixels per Qt pixel.
WindowStart PlanWindow(Session& session, const WindowOptions& options,
                       const WindowSettings& settings, double ratio);
// What the next start restores.
WindowSettings SettingsOf(const Session& session, const QWidget& window, double ratio);

// Our icon, for the window and its messages.
void SetApplicationIcon();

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
int SaveAtEnd(Session& session, const QWidget& window, double ratio,
              const std::optional<std::filesystem::path>& settingsFile);

}  // namespace quillix
