#include "shell/qt/window_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/durable_file.h"
#include "shell/data_directory.h"
#include "shell/exit_status.h"
#include "shell/qt/app_icon.h"
#include "shell/state_file_claim.h"
#include "shell/state_file_messages.h"

namespace quillix {
namespace {

// Room for the title bar the desktop adds above the client area.
constexpr int kTitleBarAllowance = 32;
// A first window leaves most of the desktop to the rest of the user's work.
constexpr double kFirstWindowShare = 0.6;
constexpr int kDisplayLost = 1;
constexpr int kStateFileRefused = 2;
constexpr const char* kNotSavedTitle = "Quillix: not saved";
constexpr const char* kKeptBesideTitle = "Quillix: kept beside the state file";
// A message box's line, in characters: a long path or reason is broken into
// lines a small screen can show whole.
constexpr std::size_t kDialogColumns = 60;
// A batch run on the same file usually ends well within this.
constexpr std::chrono::milliseconds kWindowLockPatience{3000};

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

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The X server answers: Qt's own attempt would abort the process when it
// does not.
bool XServerAnswers() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

// The status a signal ends the process with while a message waits for the
// user, since nobody may be there to dismiss it (a shutdown); 0 otherwise.
std::atomic<int> statusIfSignalledInDialog{0};
std::atomic<int> closingSignal{0};
int signalPipe[2] = {-1, -1};

void OnClosingSignal(int signal) {
  if (const int status = statusIfSignalledInDialog.load()) {
    static constexpr char kText[] =
        "quillix: a signal ended the window while it showed a message\n";
    [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, kText, sizeof kText - 1);
    ::_exit(status);
  }
  closingSignal.store(signal);
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Shows a message the user dismisses, centred on the screen; a signal
// meanwhile ends the process with `status`.
void ShowMessageBox(const char* title, const std::string& message, int status) {
  if (!SomeoneSeesMessages()) return;
  statusIfSignalledInDialog.store(status);
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(title),
                  QString::fromStdString(WrapLines(message, kDialogColumns)), QMessageBox::Ok);
  box.exec();
  statusIfSignalledInDialog.store(0);
}

int Refuse(const char* title, const std::string& message, int status) {
  std::cerr << "quillix: " << message << "\n";
  ShowMessageBox(title, message, status);
  return status;
}

Session* sessionToSave = nullptr;
// The exit's save failed and was said: a lost display only ends the window.
bool saveFailureSaid = false;

// Qt ends the process with exit(1) when its connection to the X server
// breaks, on the window's thread between events.
void SaveAsTheDisplayGoes() {
  if (sessionToSave == nullptr) return;
  Session* session = std::exchange(sessionToSave, nullptr);
  std::cerr << "quillix: the connection to the display was lost";
  if (saveFailureSaid) {
    std::cerr << std::endl;
    std::_Exit(kExitStateNotWritten);
  }
  std::string error;
  const bool saved = session->Save(error);
  std::cerr << (saved ? "; the state file was written"
                      : "; the state file could not be written (" + error + ")")
            << std::endl;
  if (const std::optional<std::string> notice = session->TakeStateFileNotice()) {
    std::cerr << "quillix: " << *notice << std::endl;
  }
  std::_Exit(saved ? kDisplayLost : kExitStateNotWritten);
}

std::vector<DesktopRect> UsableAreas() {
  std::vector<DesktopRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->availableGeometry();
    areas.push_back({r.x(), r.y(), r.width(), r.height()});
  }
  return areas;
}

int Device(int logical, double ratio) {
  return static_cast<int>(std::lround(logical * ratio));
}

QSize Logical(WindowSize device, double ratio) {
  return {static_cast<int>(std::lround(device.width / ratio)),
          static_cast<int>(std::lround(device.height / ratio))};
}

// The usable area of the screen the window opens on, in device pixels,
// less the title bar.
WindowSize UsableArea(double ratio) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect r = screen->availableGeometry();
  return {Device(r.width(), ratio), Device(r.height() - kTitleBarAllowance, ratio)};
}

}  // namespace

bool SomeoneSeesMessages() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

int CheckDisplay() {
  if (Set("QT_QPA_PLATFORM")) return 0;  // asked for by name
  const std::string names = DisplayNames();
  if (names.empty()) {
    std::cerr << "quillix: no display to open the calculator window on (DISPLAY and "
                 "WAYLAND_DISPLAY are unset); quillix --keys runs without one\n";
    return kNoWindowSystem;
  }
  if (Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !XServerAnswers()) {
    std::cerr << "quillix: cannot reach the display (" << names
              << "); quillix --keys runs without one\n";
    return kNoWindowSystem;
  }
  return 0;
}

void CloseOnSignals(std::function<void()> onSignal) {
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal] {
    char drained[16];
    while (::read(signalPipe[0], drained, sizeof drained) > 0) {
    }
    onSignal();
  });
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0) continue;
    if (signal == SIGHUP && previous.sa_handler == SIG_IGN) continue;  // nohup
    struct sigaction action {};
    action.sa_handler = OnClosingSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

bool ClosedBySignal() {
  return closingSignal.load() != 0;
}

SaveWhenTheDisplayGoes::SaveWhenTheDisplayGoes(Session& session) {
  static const bool registered = std::atexit(SaveAsTheDisplayGoes) == 0;
  if (registered && QGuiApplication::platformName() == "xcb") sessionToSave = &session;
}

void DisplayLossAfterFailedSave() {
  saveFailureSaid = true;
}

// The display still ends the process when it goes now, with nothing to save.
SaveWhenTheDisplayGoes::~SaveWhenTheDisplayGoes() {
  sessionToSave = nullptr;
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

WindowStart PlanWindow(Session& session, const WindowOptions& options,
                       const WindowSettings& settings, double ratio) {
  const bool landscape = options.layout ? *options.layout == kLayoutLandscape
                                        : settings.turned || options.screen.Landscape();
  session.ShowShape(landscape);
  const WindowSize usable = UsableArea(ratio);
  const bool known = usable.width > 0 && usable.height > 0;
  const double fits = known ? session.ZoomThatFits(usable) : 1.0;
  const double first =
      known ? session.ZoomThatFits(
                  {usable.width, static_cast<int>(usable.height * kFirstWindowShare)})
            : 1.0;
  // The zoom asked for and the one kept are in desktop pixels per screen
  // pixel: at a scale factor of 2 the face is twice as many device pixels.
  const double asked = options.zoom ? *options.zoom : settings.zoom;
  double zoom = asked > 0 ? asked * ratio : first;
  if (known) zoom = std::min(zoom, fits);
  const int scale = session.ScreenOf().scale;
  const double smallest = SmallestReadableZoom(scale);
  zoom = std::max(zoom, smallest);
  session.SetResetZoom(first);
  if (known) session.SetLargestWindow(usable);

  WindowStart start;
  start.size = Logical(session.WindowSizeAt(zoom), ratio);
  // The narrower and the lower of the two faces at the smallest readable
  // zoom: small enough for either shape, so the minimum never turns it.
  const FaceSize wide = FaceSizeOf(kLayoutLandscape);
  const FaceSize tall = FaceSizeOf(kLayoutPortrait);
  start.minimum = Logical({static_cast<int>(std::min(wide.width, tall.width) * scale * smallest),
                           static_cast<int>(std::min(wide.height, tall.height) * scale * smallest)},
                          ratio);
  if (settings.x && settings.y) {
    // The remembered place is the frame's: the title bar is part of it.
    const DesktopRect outer{*settings.x, *settings.y, start.size.width(),
                            start.size.height() + kTitleBarAllowance};
    if (const std::optional<DesktopRect> placed = PlaceWhollyInside(outer, UsableAreas())) {
      start.place = QPoint(placed->x, placed->y);
    }
  }
  return start;
}

WindowSettings SettingsOf(const Session& session, const QWidget& window, double ratio) {
  WindowSettings settings;
  settings.zoom = session.Zoom() / ratio;
  settings.turned = session.Layout() == kLayoutLandscape;
  // The place of the frame, not of the client area: a window manager puts
  // the frame where the window is asked to go, so a client place kept here
  // would creep by the frame's border and title bar at every start.
  const QPoint frame = window.frameGeometry().topLeft();
  settings.x = frame.x();
  settings.y = frame.y();
  return settings;
}

void SetApplicationIcon() {
  QIcon icon;
  for (const int size : {16, 32, 64, 128}) {
    std::vector<std::uint32_t> pixels = AppIconPixels(size);
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), size, size, size * 4,
                       QImage::Format_ARGB32);
    icon.addPixmap(QPixmap::fromImage(image.copy()));
  }
  QApplication::setWindowIcon(icon);
}

namespace {

// The calculator starts where it was left: the file of the command line, or
// the data directory's; without either it keeps nothing.
std::optional<std::filesystem::path> StateFileOf(const WindowOptions& options) {
  if (options.stateFile) return options.stateFile;
  std::string error;
  std::optional<std::filesystem::path> file = StateFilePath(error);
  if (!file) std::cerr << "quillix: " << error << "; nothing will be kept\n";
  return file;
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

int SaveAtEnd(Session& session, const QWidget& window, double ratio,
              const std::optional<std::filesystem::path>& settingsFile) {
  if (settingsFile) {
    std::string error;
    if (!SaveWindowSettings(*settingsFile, SettingsOf(session, window, ratio), error)) {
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
  if (ClosedBySignal()) return kExitStateNotWritten;
  // Nobody reads the window's standard error: the user is told before the
  // window goes, and dismisses the message.
  const std::string message = "The calculator could not be saved to " +
                              session.StateFile()->string() + " (" + error +
                              "). The next start will not find this session.";
  ShowMessageBox(kNotSavedTitle, message, kExitStateNotWritten);
  return kExitStateNotWritten;
}

}  // namespace quillix
