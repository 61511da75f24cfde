#include "shell/sdl/window_start.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/durable_file.h"
#include "shell/app_icon.h"
#include "shell/data_directory.h"
#include "shell/exit_status.h"
#include "shell/sdl/display_loss.h"
#include "shell/state_file_claim.h"
#include "shell/state_file_lock.h"
#include "shell/state_file_messages.h"

namespace quillix {
namespace {

// Room for the title bar the desktop adds above the client area.
constexpr int kTitleBarAllowance = 32;

void RaiseTerminate(int) {
  ::raise(SIGTERM);
}

// SDL turns SIGINT and SIGTERM into a quit, which saves the state; a hang-up
// (the terminal or session closing) must save as well, so it is passed on as
// SIGTERM. Under nohup the hang-up stays ignored.
void SaveOnHangUp() {
  struct sigaction previous {};
  if (::sigaction(SIGHUP, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = RaiseTerminate;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGHUP, &action, nullptr);
}

// Without a display SDL falls back to drawing into memory: the calculator
// would run where nobody can see or close it. Those drivers serve only
// whoever asks for them by name.
bool HasVisibleDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string_view name(driver);
  if (name != "offscreen" && name != "dummy") return true;
  return SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

std::string DisplayNames() {
  std::string names;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    if (!names.empty()) names += ", ";
    names += std::string(variable) + "=" + value;
  }
  return names;
}

int NoDisplay() {
  const std::string names = DisplayNames();
  if (names.empty()) {
    std::cerr << "quillix: no display to open the calculator window on (DISPLAY and "
                 "WAYLAND_DISPLAY are unset); quillix --keys runs without one\n";
  } else {
    // SDL's own reason names its internals, not the display.
    std::cerr << "quillix: cannot reach the display (" << names
              << "); quillix --keys runs without one\n";
  }
  return kNoWindowSystem;
}

// A machine without a GPU has no render node: SDL's OpenGL renderer would
// run on a software OpenGL stack, slower and far larger than SDL's own.
bool HasGpu() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

Uint32 RaiseEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

std::vector<DesktopRect> UsableAreas() {
  std::vector<DesktopRect> areas;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(i, &bounds) == 0) {
      areas.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
  }
  return areas;
}

WindowSize UsableArea() {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return {};
  return {bounds.w, bounds.h - kTitleBarAllowance};
}

constexpr const char* kNotSavedTitle = "Quillix: not saved";
constexpr const char* kKeptBesideTitle = "Quillix: kept beside the state file";
// A message box's line, in characters: a long path or reason is broken into
// lines a small screen can show whole.
constexpr std::size_t kDialogColumns = 60;

// The signal that closed the window, 0 for none.
std::atomic<int> closingSignal{0};
// While a message waits for the user: the status a signal ends the window
// with at once, since nobody may be there to dismiss it (a shutdown).
std::atomic<int> statusIfSignalledInDialog{0};
struct sigaction sdlHandlers[NSIG];

void OnClosingSignal(int signal) {
  if (const int status = statusIfSignalledInDialog.load()) {
    static constexpr char kText[] =
        "quillix: a signal ended the window while it showed a message\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kText, sizeof kText - 1);
    ::_exit(status);
  }
  closingSignal.store(signal);
  // SDL's own handler turns the signal into a quit, and puts itself back in
  // place: this one takes its place again for the next signal.
  const struct sigaction& sdl = sdlHandlers[signal];
  if ((sdl.sa_flags & SA_SIGINFO) == 0 && sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN) {
    sdl.sa_handler(signal);
  }
  struct sigaction again {};
  again.sa_handler = OnClosingSignal;
  sigemptyset(&again.sa_mask);
  ::sigaction(signal, &again, nullptr);
}

pid_t windowProcess = 0;

// SDL shows a message box in a child process of its own, which inherits the
// window's locks: when a signal ends the window during the message, that
// child must not live on, holding them and showing a message nobody owns.
void DieWithTheWindow() {
  if (statusIfSignalledInDialog.load() == 0) return;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != windowProcess) ::_exit(0);  // the window is gone already
}

// Notes which signal closed the window, after SDL's handlers are in place.
void NoteClosingSignals() {
  windowProcess = ::getpid();
  ::pthread_atfork(nullptr, nullptr, DieWithTheWindow);
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    action.sa_handler = OnClosingSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, &sdlHandlers[signal]);
  }
}

// Shows a message the user dismisses, centred on the screen (given the
// window as its parent, SDL adds the screen's centring to the window's place
// and the box runs off a small screen); a signal meanwhile ends the process
// with `status`.
void ShowMessageBox(const char* title, const std::string& message, int status) {
  statusIfSignalledInDialog.store(status);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, WrapLines(message, kDialogColumns).c_str(),
                           nullptr);
  statusIfSignalledInDialog.store(0);
}

}  // namespace

SdlSystem::~SdlSystem() {
  if (started_) SDL_Quit();
}

int SdlSystem::Start() {
  if (!HasGpu()) {
    // Both the renderer and the window's own framebuffer, which SDL would
    // otherwise present through OpenGL.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return NoDisplay();
  started_ = true;
  SaveOnHangUp();
  NoteClosingSignals();
  if (!HasVisibleDisplay()) return NoDisplay();
  return 0;
}

int FailWith(const char* what, int status) {
  std::cerr << "quillix: " << what << ": " << SDL_GetError() << "\n";
  return status;
}

InstanceClaim ClaimTheWindow() {
  std::string error;
  // The runtime directory first; when it cannot hold the lock, the data
  // directory does, so that two windows never share one state file unseen.
  const std::vector<std::filesystem::path> places =
      InstanceDirectoriesFrom(std::getenv("XDG_RUNTIME_DIR"), DataDirectory(error));
  InstanceGuard::Claim claim = InstanceGuard::Claim::Unavailable;
  InstanceClaim result;
  result.guard = InstanceGuard::TryClaim(places, claim, error);
  result.otherRuns = claim == InstanceGuard::Claim::OtherRunning;
  if (result.otherRuns) {
    std::cerr << "quillix: "
              << (error.empty() ? "the calculator window already open was brought to the front"
                                : error)
              << "\n";
  } else if (claim == InstanceGuard::Claim::Unavailable && result.guard) {
    // The lock holds; only the way to bring this window forward is missing.
    std::cerr << "quillix: " << error
              << "; a second start will be refused but cannot bring this window to the front\n";
  } else if (claim == InstanceGuard::Claim::Unavailable) {
    std::cerr << "quillix: " << error
              << "; a second window is still refused by the lock on the state file\n";
  }
  return result;
}

void PostRaiseRequest() {
  SDL_Event raise{};
  raise.type = RaiseEventType();
  SDL_PushEvent(&raise);
}

bool IsRaiseRequest(const SDL_Event& event) {
  return event.type == RaiseEventType();
}

WindowStart PlanWindow(Session& session, const WindowOptions& options,
                       const WindowSettings& settings) {
  const bool landscape = options.layout ? *options.layout == kLayoutLandscape
                                        : settings.turned || options.screen.Landscape();
  session.ShowShape(landscape);
  const WindowSize usable = UsableArea();
  const bool known = usable.width > 0 && usable.height > 0;
  const double fits = known ? session.ZoomThatFits(usable) : 1.0;
  double zoom = options.zoom ? *options.zoom : settings.zoom > 0 ? settings.zoom : fits;
  if (known) zoom = std::min(zoom, fits);
  zoom = std::max(zoom, SmallestReadableZoom(session.ScreenOf().scale));
  session.SetResetZoom(fits);
  if (known) session.SetLargestWindow(usable);

  WindowStart start;
  start.size = session.WindowSizeAt(zoom);
  // The narrower and the lower of the two faces at the smallest readable
  // zoom: small enough for either shape, so the minimum never turns it.
  const double smallest = SmallestReadableZoom(session.ScreenOf().scale);
  const int scale = session.ScreenOf().scale;
  const FaceSize wide = FaceSizeOf(kLayoutLandscape);
  const FaceSize tall = FaceSizeOf(kLayoutPortrait);
  start.minimum = {static_cast<int>(std::min(wide.width, tall.width) * scale * smallest),
                   static_cast<int>(std::min(wide.height, tall.height) * scale * smallest)};
  if (settings.x && settings.y) {
    // The remembered place is the frame's: the title bar is part of it.
    const DesktopRect outer{*settings.x, *settings.y, start.size.width,
                            start.size.height + kTitleBarAllowance};
    if (const std::optional<DesktopRect> placed = PlaceWhollyInside(outer, UsableAreas())) {
      start.x = placed->x;
      start.y = placed->y;
    }
  }
  return start;
}

WindowSettings SettingsOf(const Session& session, SDL_Window* window) {
  WindowSettings settings;
  settings.zoom = session.Zoom();
  settings.turned = session.Layout() == kLayoutLandscape;
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  // The place of the frame, not of the client area: a window manager puts
  // the frame where the window is asked to go, so a client place kept here
  // would creep by the frame's border and title bar at every start.
  int top = 0;
  int left = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
    x -= left;
    y -= top;
  }
  settings.x = x;
  settings.y = y;
  return settings;
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer;
}

void SetIcon(SDL_Window* window) {
  constexpr int kIconSize = 64;
  std::vector<std::uint32_t> pixels = AppIconPixels(kIconSize);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSize, kIconSize, 32,
                                                         kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// The calculator starts where it was left: the file of the command line, or
// the data directory's; without either it keeps nothing.
std::optional<std::filesystem::path> StateFileOf(const WindowOptions& options) {
  if (options.stateFile) return options.stateFile;
  std::string error;
  std::optional<std::filesystem::path> file = StateFilePath(error);
  if (!file) std::cerr << "quillix: " << error << "; nothing will be kept\n";
  return file;
}

namespace {

constexpr int kStateFileRefused = 2;
// A batch run on the same file usually ends well within this.
constexpr std::chrono::milliseconds kWindowLockPatience{3000};

int Refuse(const char* title, const std::string& message, int status) {
  std::cerr << "quillix: " << message << "\n";
  ShowMessageBox(title, message, status);
  return status;
}

}  // namespace

int ClaimStateFile(const WindowOptions& options, WindowStateFile& state) {
  state.file = StateFileOf(options);
  if (!state.file) return 0;
  StateFileClaim claim = ClaimStateFile(*state.file, kWindowHolder, kWindowLockPatience);
  state.lock = std::move(claim.lock);
  switch (claim.outcome) {
    case ClaimOutcome::NotAFile:
      return Refuse("Quillix: state file refused",
                    claim.message + "; it is left as it is and the calculator does not start",
                    kStateFileRefused);
    case ClaimOutcome::InUse:
      return Refuse(
          "Quillix: already in use",
          claim.message + "; close that one first, or start with --state naming another file",
          kAnotherWindowRuns);
    case ClaimOutcome::LockUnusable:
      return Refuse("Quillix: cannot lock the state file",
                    claim.message + "; the calculator does not start", kAnotherWindowRuns);
    case ClaimOutcome::Claimed:
      if (!claim.message.empty()) std::cerr << "quillix: " << claim.message << "\n";
      return 0;
  }
  return 0;
}

void TellAboutStateFile(Session& session) {
  const std::optional<std::string> notice = session.TakeStateFileNotice();
  if (!notice) return;
  std::cerr << "quillix: " << *notice << "\n";
  // Nobody may be there to read it after a signal.
  if (closingSignal.load() == 0) ShowMessageBox(kKeptBesideTitle, *notice, kExitStateNotWritten);
}

int RefuseStateFile(const std::string& file, const std::string& problem) {
  return Refuse("Quillix: state file refused",
                file + " cannot serve as the state file (" + problem +
                    "); it is left as it is and the calculator does not start",
                kStateFileRefused);
}

int SaveAtEnd(Session& session, SDL_Window* window,
              const std::optional<std::filesystem::path>& settingsFile) {
  if (settingsFile) {
    std::string error;
    if (!SaveWindowSettings(*settingsFile, SettingsOf(session, window), error)) {
      std::cerr << "quillix: the window's settings were not kept: " << error << "\n";
    }
  }
  std::string error;
  const bool saved = session.Save(error);
  TellAboutStateFile(session);
  if (saved) return session.DivertedTo() ? kExitStateNotWritten : 0;
  ReportExitSaveFailure(session.StateFile()->string(), error, std::cerr);
  DisplayLossAfterFailedSave();
  // A signal (a logout, a shutdown) closed the window: nobody may be there
  // to read a message, and whoever sent the signal is waiting.
  if (closingSignal.load() != 0) return kExitStateNotWritten;
  // Nobody reads the window's standard error: the user is told before the
  // window goes, and dismisses the message. Without a desktop it fails at once.
  const std::string message = "The calculator could not be saved to " +
                              session.StateFile()->string() + " (" + error +
                              "). The next start will not find this session.";
  ShowMessageBox(kNotSavedTitle, message, kExitStateNotWritten);
  return kExitStateNotWritten;
}

}  // namespace quillix
