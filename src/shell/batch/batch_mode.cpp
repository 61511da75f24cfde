#include "shell/batch/batch_mode.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "core/statefile.h"
#include "keys/dispatch.h"
#include "keys/machine.h"
#include "shell/batch/report.h"
#include "shell/state_file_messages.h"

namespace quillix {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitTimeout = 3;
constexpr int kExitStateNotWritten = 4;
constexpr int kExitOutputFailed = 5;
constexpr double kDefaultTimeoutSeconds = 60.0;

struct BatchOptions {
  std::string keys;
  bool haveKeys = false;
  bool json = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> state;
  std::optional<std::string> clipboard;
  double timeoutSeconds = kDefaultTimeoutSeconds;
};

const char kUsage[] =
    "usage: quillix                 open the calculator window\n"
    "       quillix --keys \"SEQUENCE\" [--json] [--state FILE] [--clipboard TEXT]\n"
    "                     [--timeout SECONDS]\n"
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
    "  up              releases the key that is down\n"
    "  wait:MS         lets MS milliseconds pass, firing timers as they fall due\n"
    "\n"
    "Time is virtual: nothing sleeps. A run still in progress after the last\n"
    "token is let finish; --timeout (real seconds, default 60) bounds all runs\n"
    "together: the run going when it is up is stopped as a tap would, the rest of\n"
    "SEQUENCE is not typed and the exit status is then 3.\n"
    "\n"
    "  --json          print the whole machine as one JSON object instead\n"
    "  --clipboard T   put T on the clipboard before the sequence runs\n"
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
    "outranks 3 and 4; each is also said on standard error).\n"
    "\n"
    "The user guide is quillix.html (man quillix for the short form).\n";

void PrintUsage(std::ostream& out) {
  // Sized to the text, so a longer usage is never cut short.
  const std::string names = KeyNamesHelp();
  std::string text(std::snprintf(nullptr, 0, kUsage, names.c_str()) + 1, '\0');
  text.resize(std::snprintf(text.data(), text.size(), kUsage, names.c_str()));
  out << text;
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
    } else {
      err << "quillix: unknown option '" << arg << "' (see quillix --help)\n";
      return false;
    }
  }
  return true;
}

// The display line, or the machine as JSON. A full disk or a closed pipe
// shows only when the buffer goes out, so it is flushed here.
bool WriteAnswer(BatchSession& session, bool json, std::ostream& out, std::ostream& err) {
  if (json) {
    out << MachineJson(session.Machine(), session.Platform().ClipboardText()) << "\n";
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
  if (o.clipboard) session.Platform().SetClipboardText(*o.clipboard);
  session.Run(actions);
  const bool settled = !session.TimedOut();
  const bool answered = WriteAnswer(session, o.json, out, err);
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
  return saved ? kExitOk : kExitStateNotWritten;
}

}  // namespace quillix
