#include "shell/batch/batch_mode.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "base/durable_file.h"
#include "core/state_lock.h"
#include "core/statefile.h"
#include "keys/machine.h"
#include "shell/batch/command_line.h"
#include "shell/batch/program_files.h"
#include "shell/batch/report.h"
#include "shell/batch/state_file_claim.h"
#include "shell/face/layout.h"
#include "shell/picture_module.h"
#include "shell/state_file_lock.h"
#include "shell/state_file_messages.h"
#include "shell/window_module.h"

namespace quillix {
namespace {

constexpr int kExitTimeout = 3;
constexpr int kExitScreenshotNotWritten = 6;
// A run ended by a signal ends the process as 128 + the signal's number.
constexpr int kExitBySignal = 128;
constexpr std::chrono::milliseconds kSignalCheckInterval{100};
// The steps of one slice of a run on batch mode's own thread: far less than
// the signal check's interval even for slow steps, far more than the check
// between slices costs.
constexpr std::int64_t kStepsPerSlice = 1 << 14;

// The signal that asked batch mode to stop, 0 for none.
std::atomic<int> stopSignal{0};

void NoteStopSignal(int signal) {
  stopSignal.store(signal);
}

// A hang-up, a terminate or an interrupt stops the run and lets the state be
// saved, as the window does; under nohup a hang-up stays ignored. A reader
// that goes away makes the write of the answer fail (status 5) instead of
// killing the process before its state is saved.
void HandleSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

// The display line, or the machine as JSON. A full disk or a closed pipe
// shows only when the buffer goes out, so it is flushed here.
bool WriteAnswer(BatchSession& session, bool json, bool tape, const Screen* screen,
                 std::ostream& out, std::ostream& err) {
  if (tape) out << session.SessionOf().TapeContents(TapeFormat::Text);
  if (json) {
    const std::optional<MessageInWords> message = session.SessionOf().MessageLine();
    out << MachineJson(session.Machine(), session.Platform().ClipboardText(), screen,
                       message ? &*message : nullptr)
        << "\n";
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

BatchSession::BatchSession(Screen screen, UserSkin skin)
    : platform_(RunsOn::CallingThread), session_(platform_, screen, std::move(skin)) {}

BatchSession::~BatchSession() {
  session_.Stop();
}

// Batch mode waits for a held display as it waits for a run: on the
// virtual clock, before the next action.
void BatchSession::Press(int column, int row) {
  session_.PressCell(KeyCellId{column, row});
  FinishDisplayHold();
}

void BatchSession::Release() {
  session_.Release(PressSource::Pen);
  FinishDisplayHold();
}

void BatchSession::FinishDisplayHold() {
  for (;;) {
    {
      const auto lock = session_.Lock();
      if (!Machine().Work.DisplayHeld) return;
    }
    AdvanceToNextTimer();
  }
}

bool BatchSession::KeyDown() {
  return session_.KeyHeld();
}

void BatchSession::Tap(int column, int row) {
  Press(column, row);
  Release();
}

bool BatchSession::PenDown(int x, int y) {
  session_.PenDown(x, y);
  FinishDisplayHold();
  return KeyDown();
}

void BatchSession::Pen(int x, int y) {
  if (PenDown(x, y)) Release();
}

void BatchSession::Wait(int milliseconds) {
  // A run still going (a caller that pressed keys without settling) goes on
  // while the time passes, as it would on a worker thread.
  if (platform_.RunKept()) platform_.RunSlice(SliceLimit{kStepsPerSlice, -1});
  Advance(milliseconds);
}

void BatchSession::Advance(int milliseconds) {
  session_.FireTimers(
      [&](const Session::TimerTick& tick) { platform_.Advance(milliseconds, tick); });
}

void BatchSession::AdvanceToNextTimer() {
  const std::optional<std::int64_t> due = platform_.NextTimerDue();
  const int step = due ? static_cast<int>(*due - platform_.NowMilliseconds()) : 1;
  Advance(step > 0 ? step : 1);
}

bool BatchSession::OnFace(const BatchAction& a) const {
  const bool namesKey = a.kind == BatchAction::Kind::Tap || a.kind == BatchAction::Kind::Hold ||
                        a.kind == BatchAction::Kind::Down;
  return !namesKey || KeyGeometry(session_.Layout(), KeyCellId{a.column, a.row}).has_value();
}

void BatchSession::Run(const std::vector<BatchAction>& actions) {
  refusedKey_.reset();
  for (const BatchAction& a : actions) {
    if (!Settle() || platform_.ExitRequested() || StopRaised()) return;
    // The face can change midway (the rotation keystroke, a reset): each
    // key is checked against the face shown when it is tapped.
    if (checkFace_ && !OnFace(a)) {
      refusedKey_ = a;
      return;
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
      case BatchAction::Kind::Undo:
        session_.Undo();
        break;
      case BatchAction::Kind::Redo:
        session_.Redo();
        break;
      case BatchAction::Kind::Copy:
        session_.CopyNumber();
        break;
      case BatchAction::Kind::Paste:
        session_.PasteNumber();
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
  while (platform_.RunSlice(SliceLimit{})) {
  }
  WaitForWorkerEnd(Machine());
}

void BatchSession::SetTimeout(double seconds) {
  deadline_ = std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(seconds));
}

bool BatchSession::Settle(double timeoutSeconds) {
  // The clock is read only once there is something to wait for: most keys
  // start no run.
  std::optional<std::chrono::steady_clock::time_point> limit;
  bool stopped = false;
  for (;;) {
    bool workerRuns = false;
    {
      MachineState& m = Machine();
      const auto lock = session_.Lock();
      const bool displayHeld = m.Work.DisplayHeld || session_.InputWaiting();
      if (!IsBusy(m) && !displayHeld) break;
      if (!limit) {
        limit = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(timeoutSeconds));
        if (deadline_) limit = std::min(*limit, *deadline_);
      }
      if (!stopped && IsBusy(m) && (StopRaised() || std::chrono::steady_clock::now() >= *limit)) {
        StopRun(m);
        stopped = true;
        timedOut_ = !StopRaised();
      }
      workerRuns = m.Work.WorkerActive;
    }
    if (!workerRuns) {
      // A pause or a held display: virtual time runs on to its end.
      AdvanceToNextTimer();
      continue;
    }
    // The run is this thread's own: one slice of it, then the signal and
    // the time limit are looked at again.
    if (platform_.RunKept()) {
      platform_.RunSlice(SliceLimit{kStepsPerSlice, -1});
      continue;
    }
    // Once stopped, the worker ends after its current step. Until then the
    // wait is cut in slices, so that a signal is seen while a run goes on.
    if (stopped) {
      WaitForWorkerEnd(Machine());
    } else {
      WaitForWorkerEnd(Machine(),
                       std::min(*limit, std::chrono::steady_clock::now() + kSignalCheckInterval));
    }
  }
  return !stopped;
}

namespace {

int OpenWindow(CommandLine& o, std::ostream& err) {
  if (const std::optional<std::string> option = BatchOnlyOptionWithoutKeys(o)) {
    err << "quillix: " << *option << " needs --keys \"SEQUENCE\" (see quillix --help)\n";
    return kExitUsage;
  }
  std::optional<UserSkin> skin = FindSkin(o, err);
  if (!skin) return kExitUsage;
  WindowOptions window;
  window.screen = *o.screen;
  window.layout = o.layout;
  window.zoom = o.zoom;
  window.skin = std::move(*skin);
  if (o.state) window.stateFile = *o.state;
  return RunWindowModule(window);
}

}  // namespace

int RunFromCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CommandLine o;
  if (!ParseCommandLine(argc, argv, o, err)) return kExitUsage;
  if (o.help) {
    PrintUsage(out);
    return out.flush() ? kExitOk : kExitOutputFailed;
  }
  if (o.version) {
    out << "quillix " << QUILLIX_VERSION << "\n";
    return out.flush() ? kExitOk : kExitOutputFailed;
  }
  if (o.listProgram) return ListProgram(o, out, err);
  if (o.loadProgram) return LoadProgram(o, err);
  if (!o.haveKeys) return OpenWindow(o, err);
  TokenError error;
  bool ok = false;
  const std::vector<BatchAction> actions = ParseKeySequence(o.keys, error, ok);
  if (!ok) {
    err << "quillix: token " << error.position << " '" << error.token << "': " << error.reason
        << "\n";
    return kExitUsage;
  }
  std::optional<UserSkin> skin = FindSkin(o, err);
  if (!skin) return kExitUsage;
  // A screenshot that could never be written is said before the state file
  // is touched.
  if (std::string problem; o.screenshot && !CanReplace(*o.screenshot, problem)) {
    err << "quillix: --screenshot " << *o.screenshot << ": " << problem << "; nothing is run\n";
    return kExitScreenshotNotWritten;
  }
  std::unique_ptr<StateFileLock> lock;
  if (o.state) {
    if (const int refused =
            ClaimStateFile(*o.state, o.lockTimeoutSeconds, "quillix --keys", lock, err)) {
      return refused;
    }
  }
  HandleSignals();
  BatchSession batch(*o.screen, std::move(*skin));
  batch.CheckKeysAgainstTheFace(true);
  batch.StopWhenRaised(&stopSignal);
  Session& session = batch.SessionOf();
  session.HoldStateFileLock(std::move(lock), "quillix --keys");
  batch.SetTimeout(o.timeoutSeconds);
  std::optional<std::filesystem::path> stateFile;
  if (o.state) stateFile = *o.state;
  // Nothing is written until the whole sequence has been taken: a key the
  // face lacks leaves the state file as it was.
  StartUpReport report = session.Start(stateFile, o.layout, StartWrites::AtTheEnd);
  if (o.state && report.load.outcome == LoadOutcome::Refused) {
    ReportStartUp(report, *o.state, err);
    return kExitUsage;
  }
  if (o.clipboard) batch.Platform().SetClipboardText(*o.clipboard);
  batch.Run(actions);
  if (const std::optional<BatchAction>& bad = batch.RefusedKey()) {
    err << "quillix: token " << bad->token << " '" << TokenAt(o.keys, bad->token)
        << "': the face of layout " << session.Layout()
        << " has no such key; the state file is left as it was\n";
    return kExitUsage;
  }
  const bool settled = !batch.TimedOut();
  // The state is kept first: whatever becomes of the answer or the picture
  // (a reader gone, a full disk), the run's work is not lost.
  bool saved = true;
  if (o.state) {
    session.KeepUnusableAside(report);
    ReportStartUp(report, *o.state, err);
    std::string saveError;
    saved = session.HasStateFile() && session.Save(saveError);
    if (!saved && session.HasStateFile()) ReportExitSaveFailure(*o.state, saveError, err);
    if (const std::optional<std::string> notice = session.TakeStateFileNotice()) {
      err << "quillix: " << *notice << "\n";
    }
    // Kept beside the state file, not in it: said, and not a success.
    if (session.DivertedTo()) saved = false;
  }
  if (const int signal = stopSignal.load()) {
    err << "quillix: stopped by signal " << signal
        << (saved && o.state ? "; the state file was written\n" : "\n");
    return kExitBySignal + signal;
  }
  if (const std::string problem = session.TapeProblem(); !problem.empty()) {
    err << "quillix: the tape was not written: " << problem << "\n";
  }
  const bool answered = WriteAnswer(batch, o.json, o.tape, &session.ScreenOf(), out, err);
  bool shot = true;
  if (o.screenshot) {
    std::string error;
    const WindowSize face = session.FacePixels();
    // The picture code is loaded only now: a run without a screenshot
    // starts without it.
    const PictureFunctions* pictures = Pictures(error);
    shot = pictures != nullptr &&
           pictures->writeScreenshot(
               face.width, face.height, o.zoom.value_or(1.0),
               [&session](Canvas& c) { session.PaintInto(c); }, *o.screenshot, error);
    if (!shot) err << "quillix: --screenshot " << *o.screenshot << ": " << error << "\n";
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
