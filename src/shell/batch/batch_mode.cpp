#include "shell/batch/batch_mode.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "core/screens.h"
#include "core/statefile.h"
#include "keys/dispatch.h"
#include "keys/machine.h"
#include "shell/batch/report.h"
#include "shell/data_directory.h"
#include "shell/face/hit_test.h"
#include "shell/face/information_screens.h"
#include "shell/software/screenshot.h"
#include "shell/software/skin_files.h"
#include "shell/state_file_messages.h"

namespace quillix {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitTimeout = 3;
constexpr int kExitStateNotWritten = 4;
constexpr int kExitOutputFailed = 5;
constexpr int kExitScreenshotNotWritten = 6;
constexpr double kDefaultTimeoutSeconds = 60.0;
constexpr double kSmallestZoom = 0.5;
constexpr double kLargestZoom = 8.0;

struct BatchOptions {
  std::string keys;
  bool haveKeys = false;
  bool json = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> state;
  std::optional<std::string> clipboard;
  double timeoutSeconds = kDefaultTimeoutSeconds;
  std::optional<Screen> screen;
  std::optional<int> layout;
  double zoom = 1.0;
  std::optional<std::string> screenshot;
  std::optional<std::string> skin;
};

const char kUsage[] =
    "usage: quillix                 open the calculator window\n"
    "       quillix --keys \"SEQUENCE\" [--json] [--state FILE] [--clipboard TEXT]\n"
    "                     [--timeout SECONDS] [--screen WxH] [--layout N]\n"
    "                     [--screenshot FILE.png] [--zoom Z] [--skin NAME]\n"
    "       quillix --help | --version\n"
    "\n"
    "Batch mode taps the keys of SEQUENCE, as the stylus would, then prints the\n"
    "display as one line (main text, a blank and the exponent when one is shown).\n"
    "\n"
    "SEQUENCE is made of blank-separated, case-insensitive tokens:\n"
    "  a key name      a press and release of that key:\n"
    "                  %s\n"
    "                  (SQRT is the square-root key, EXP e^x, RDN R-DOWN, S+ the\n"
    "                  summation key, PHI column 10 row 0, MEM column 10 row 1)\n"
    "  12.5            a run of digits with at most one '.' types them one by one\n"
    "  @C,R            the key cell at column C (0-10, 0 the rightmost) and row R (0-3)\n"
    "  hold:MS:KEY     presses KEY, lets MS milliseconds pass, releases it\n"
    "  down:KEY        presses KEY and keeps it down: its preview shows\n"
    "  down:X,Y        presses at X,Y as pen:X,Y does and keeps the key down\n"
    "  up              releases the key that is down\n"
    "  wait:MS         lets MS milliseconds pass, firing timers as they fall due\n"
    "  pen:X,Y         a tap at X,Y of the window (client pixels, the face's top-left\n"
    "                  corner 0,0) through the layout's hit test; a miss does nothing\n"
    "\n"
    "Time is virtual: nothing sleeps. A run still in progress after the last\n"
    "token is let finish; --timeout (real seconds, default 60) bounds all runs\n"
    "together: the run going when it is up is stopped as a tap would, the rest of\n"
    "SEQUENCE is not typed and the exit status is then 3.\n"
    "\n"
    "  --json          print the whole machine as one JSON object instead\n"
    "  --clipboard T   put T on the clipboard before the sequence runs\n"
    "  --screen WxH    the handheld screen: 240x320, 320x240, 240x240, 480x640 or\n"
    "                  640x480 (default 480x640, or the one --layout N needs)\n"
    "  --layout N      the layout the run starts in: 0 portrait, 2 and 3 turned\n"
    "                  portrait (narrow screens), 1 landscape (wide), 4 square;\n"
    "                  the state file's choice of layout is left as it is\n"
    "  --screenshot F  write the window after the sequence as the PNG file F\n"
    "  --zoom Z        window pixels per screen pixel of the screenshot (0.5-8,\n"
    "                  default 1)\n"
    "  --skin NAME     pictures from DATA/skins/NAME/CLASS/ID.png where CLASS is\n"
    "                  standard, square or double; the default skin fills gaps\n"
    "  --state FILE    start from the state file FILE and write it back when the\n"
    "                  sequence ends or ON ends the calculator; a missing or\n"
    "                  unusable FILE starts from the defaults and is written at\n"
    "                  once (an unusable one is first renamed FILE.bad). FILE\n"
    "                  must be a regular file or missing: a directory, device,\n"
    "                  FIFO or socket is left alone and nothing is run. Through\n"
    "                  a symbolic link the file it leads to is written.\n"
    "                  Without --state no file is read or written.\n"
    "  --help, -h      print this text\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 done, 2 bad command line, token or state file (nothing is\n"
    "run), 3 timeout, 4 the state file could not be written (the previous one is\n"
    "kept), 5 the display line could not be written to standard output (this\n"
    "outranks 3 and 4; each is also said on standard error), 6 the screenshot\n"
    "could not be written.\n"
    "\n"
    "The user guide is quillix.html (man quillix for the short form).\n";

void PrintUsage(std::ostream& out) {
  // Sized to the text, so a longer usage is never cut short.
  const std::string names = KeyNamesHelp();
  std::string text(std::snprintf(nullptr, 0, kUsage, names.c_str()) + 1, '\0');
  text.resize(std::snprintf(text.data(), text.size(), kUsage, names.c_str()));
  out << text;
}

// Without --screen, the screen is the one the layout asked for fits on.
bool CheckScreenAndLayout(BatchOptions& o, std::ostream& err) {
  if (!o.screen) o.screen = o.layout ? ScreenFor(*o.layout) : kDefaultScreen;
  if (o.layout && !LayoutFits(*o.screen, *o.layout)) {
    err << "quillix: --layout " << *o.layout << " does not fit the " << o.screen->width << "x"
        << o.screen->height << " screen\n";
    return false;
  }
  return true;
}

// The user's skin for the screen class; the default skin when none is asked for.
std::optional<UserSkin> FindSkin(const BatchOptions& o, std::ostream& err) {
  if (!o.skin) return UserSkin{};
  std::string error;
  const std::optional<std::filesystem::path> data = DataDirectory(error);
  if (!data) {
    err << "quillix: --skin " << *o.skin << ": " << error << "\n";
    return std::nullopt;
  }
  const std::filesystem::path folder = SkinFolder(*data, *o.skin, o.screen->screenClass);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    err << "quillix: --skin " << *o.skin << ": no folder " << folder.string() << "\n";
    return std::nullopt;
  }
  return LoadUserSkin(folder, err);
}

bool ParseOptions(int argc, char** argv, BatchOptions& o, std::ostream& err) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        err << "quillix: " << name << " needs an argument\n";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--keys") {
      const auto v = value("--keys");
      if (!v) return false;
      o.keys = *v;
      o.haveKeys = true;
    } else if (arg == "--state") {
      if (!(o.state = value("--state"))) return false;
    } else if (arg == "--clipboard") {
      if (!(o.clipboard = value("--clipboard"))) return false;
    } else if (arg == "--timeout") {
      const auto v = value("--timeout");
      if (!v) return false;
      char* end = nullptr;
      o.timeoutSeconds = std::strtod(v->c_str(), &end);
      if (end == v->c_str() || *end != '\0' || !(o.timeoutSeconds > 0)) {
        err << "quillix: --timeout needs a positive number of seconds\n";
        return false;
      }
    } else if (arg == "--screen") {
      const auto v = value("--screen");
      if (!v) return false;
      if (!(o.screen = ParseScreen(*v))) {
        err << "quillix: --screen " << *v << " is not a known screen (" << KnownScreens() << ")\n";
        return false;
      }
    } else if (arg == "--layout") {
      const auto v = value("--layout");
      if (!v) return false;
      if (v->size() != 1 || (*v)[0] < '0' || (*v)[0] > '4') {
        err << "quillix: --layout needs a layout from 0 to 4\n";
        return false;
      }
      o.layout = (*v)[0] - '0';
    } else if (arg == "--zoom") {
      const auto v = value("--zoom");
      if (!v) return false;
      char* end = nullptr;
      o.zoom = std::strtod(v->c_str(), &end);
      if (end == v->c_str() || *end != '\0' ||
          !(o.zoom >= kSmallestZoom && o.zoom <= kLargestZoom)) {
        err << "quillix: --zoom needs a number from 0.5 to 8\n";
        return false;
      }
    } else if (arg == "--screenshot") {
      if (!(o.screenshot = value("--screenshot"))) return false;
    } else if (arg == "--skin") {
      if (!(o.skin = value("--skin"))) return false;
      if (!ValidSkinName(*o.skin)) {
        err << "quillix: --skin needs the name of a folder under skins/ in the data directory\n";
        return false;
      }
    } else {
      err << "quillix: unknown option '" << arg << "' (see quillix --help)\n";
      return false;
    }
  }
  return CheckScreenAndLayout(o, err);
}

// The display line, or the machine as JSON. A full disk or a closed pipe
// shows only when the buffer goes out, so it is flushed here.
bool WriteAnswer(BatchSession& session, bool json, const Screen* screen, std::ostream& out,
                 std::ostream& err) {
  if (json) {
    out << MachineJson(session.Machine(), session.Platform().ClipboardText(), screen) << "\n";
  } else {
    out << DisplayLine(session.Machine()) << "\n";
  }
  errno = 0;
  if (out.flush()) return true;
  err << "quillix: cannot write the display line to standard output (" << std::strerror(errno)
      << ")\n";
  return false;
}

}  // namespace

BatchSession::BatchSession() : machine_(platform_) {
  StartWithDefaults(machine_);
}

BatchSession::~BatchSession() {
  {
    const auto lock = Lock();
    machine_.Work.ProgramRunning = false;
  }
  platform_.JoinWorker();
}

void BatchSession::Press(int column, int row) {
  const auto lock = Lock();
  OnKeyPress(machine_, column, row);
}
void BatchSession::Release() {
  const auto lock = Lock();
  OnKeyRelease(machine_);
}

bool BatchSession::KeyDown() {
  const auto lock = Lock();
  return machine_.Press.pressed;
}

void BatchSession::Tap(int column, int row) {
  Press(column, row);
  Release();
}

bool BatchSession::PenDown(int x, int y) {
  const auto lock = Lock();
  const int layout = machine_.Work.LayoutType;
  if (machine_.Work.ScreenState != kCalculatorScreen) {
    // The window screens act at the pen-down; the key table hears nothing.
    machine_.Press.pressed = false;
    WindowScreenTap(machine_, layout, screen_.scale, x, y);
    return false;
  }
  const std::optional<KeyHit> hit = HitTest(layout, screen_.scale, x, y);
  if (!hit) return false;
  OnKeyPress(machine_, hit->column, hit->row);
  return true;
}

void BatchSession::Pen(int x, int y) {
  if (PenDown(x, y)) Release();
}

void BatchSession::Wait(int milliseconds) {
  const auto lock = Lock();
  platform_.Advance(milliseconds, [this](TimerId id) { OnTimer(machine_, id); });
}

void BatchSession::Run(const std::vector<BatchAction>& actions) {
  for (const BatchAction& a : actions) {
    if (!Settle() || platform_.ExitRequested()) return;
    // One stylus: a key still down goes up before another is pressed.
    if (a.kind != BatchAction::Kind::Wait && a.kind != BatchAction::Kind::Up && KeyDown()) {
      Release();
    }
    switch (a.kind) {
      case BatchAction::Kind::Tap:
        Tap(a.column, a.row);
        break;
      case BatchAction::Kind::Hold:
        Press(a.column, a.row);
        Wait(a.milliseconds);
        Release();
        break;
      case BatchAction::Kind::Wait:
        Wait(a.milliseconds);
        break;
      case BatchAction::Kind::Down:
        Press(a.column, a.row);
        break;
      case BatchAction::Kind::Up:
        Release();
        break;
      case BatchAction::Kind::Pen:
        Pen(a.x, a.y);
        break;
      case BatchAction::Kind::PenDown:
        PenDown(a.x, a.y);
        break;
    }
  }
  Settle();
}

bool BatchSession::Keys(std::string_view sequence) {
  TokenError error;
  bool ok = false;
  const std::vector<BatchAction> actions = ParseKeySequence(sequence, error, ok);
  if (ok) Run(actions);
  return ok;
}

void BatchSession::WaitForWorker() {
  WaitForWorkerEnd(machine_);
}

void BatchSession::SetTimeout(double seconds) {
  deadline_ = std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(seconds));
}

bool BatchSession::Settle(double timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(timeoutSeconds));
  if (deadline_) deadline = std::min(deadline, *deadline_);
  bool stopped = false;
  for (;;) {
    {
      const auto lock = Lock();
      if (!IsBusy(machine_)) break;
      if (!stopped && std::chrono::steady_clock::now() >= deadline) {
        StopRun(machine_);
        stopped = true;
        timedOut_ = true;
      }
      if (!machine_.Work.WorkerActive) {
        // A pause: virtual time runs on to its end, which starts the run again.
        const std::optional<std::int64_t> due = platform_.NextTimerDue();
        const int step = due ? static_cast<int>(*due - platform_.NowMilliseconds()) : 1;
        platform_.Advance(step > 0 ? step : 1, [this](TimerId id) { OnTimer(machine_, id); });
        continue;
      }
    }
    // Once stopped, the worker ends after its current step.
    if (stopped) {
      WaitForWorkerEnd(machine_);
    } else {
      WaitForWorkerEnd(machine_, deadline);
    }
  }
  return !stopped;
}

bool WantsBatchMode(int argc, char** argv) {
  return argc > 1 && argv != nullptr;
}

int RunBatchMode(int argc, char** argv, std::ostream& out, std::ostream& err) {
  BatchOptions o;
  if (!ParseOptions(argc, argv, o, err)) return kExitUsage;
  if (o.help) {
    PrintUsage(out);
    return out.flush() ? kExitOk : kExitOutputFailed;
  }
  if (o.version) {
    out << "quillix " << QUILLIX_VERSION << "\n";
    return out.flush() ? kExitOk : kExitOutputFailed;
  }
  if (!o.haveKeys) {
    err << "quillix: batch mode needs --keys \"SEQUENCE\" (see quillix --help)\n";
    return kExitUsage;
  }
  TokenError error;
  bool ok = false;
  const std::vector<BatchAction> actions = ParseKeySequence(o.keys, error, ok);
  if (!ok) {
    err << "quillix: token " << error.position << " '" << error.token << "': " << error.reason
        << "\n";
    return kExitUsage;
  }
  BatchSession session;
  session.SetTimeout(o.timeoutSeconds);
  bool saveAtExit = false;
  if (o.state) {
    const StartUpReport report = StartUp(session.Machine(), *o.state);
    ReportStartUp(report, *o.state, err);
    if (report.load.outcome == LoadOutcome::Refused) return kExitUsage;
    saveAtExit = report.fileInUse;
  }
  const std::optional<UserSkin> skin = FindSkin(o, err);
  if (!skin) return kExitUsage;
  session.SetScreen(*o.screen);
  {
    MachineState& m = session.Machine();
    m.Work.LayoutType = o.layout ? *o.layout : LayoutFor(*o.screen, m.Mode.LayoutIndex);
  }
  if (o.clipboard) session.Platform().SetClipboardText(*o.clipboard);
  session.Run(actions);
  const bool settled = !session.TimedOut();
  const bool answered = WriteAnswer(session, o.json, &*o.screen, out, err);
  bool shot = true;
  if (o.screenshot) {
    std::string error;
    shot = WriteScreenshot(session.Machine(), *o.screen, o.zoom, *skin, *o.screenshot, error);
    if (!shot) err << "quillix: --screenshot " << *o.screenshot << ": " << error << "\n";
  }
  // Without --state nothing is owed; an unused file was said at the start.
  bool saved = !o.state.has_value();
  if (saveAtExit) {
    std::string saveError;
    saved = SaveOnExit(session.Machine(), *o.state, &saveError);
    if (!saved) ReportExitSaveFailure(*o.state, saveError, err);
  }
  if (!answered) return kExitOutputFailed;
  if (!settled) {
    err << "quillix: stopped after " << o.timeoutSeconds << " s: the run had not finished\n";
    return kExitTimeout;
  }
  if (!saved) return kExitStateNotWritten;
  return shot ? kExitOk : kExitScreenshotNotWritten;
}

}  // namespace quillix
