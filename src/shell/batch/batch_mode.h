#pragma once

// Batch mode: a session driven by keystroke sequences instead of a window, and the program's
// command line, which runs batch mode with --keys and opens the window without it.

#include <atomic>
#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "shell/batch/headless_platform.h"
#include "shell/batch/key_tokens.h"
#include "shell/face/screen.h"
#include "shell/session.h"

namespace quillix {

// A calculator driven by keystroke actions on a virtual clock, through the
// same session as the window's taps.
class BatchSession {
 public:
  explicit BatchSession(Screen screen = kDefaultScreen, UserSkin skin = {});
  ~BatchSession();
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;

  MachineState& Machine() { return session_.Machine(); }
  HeadlessPlatform& Platform() { return platform_; }
  Session& SessionOf() { return session_; }

  // The emulated screen pen taps are hit-tested on; the layout is the
  // machine's LayoutType.
  void SetScreen(const Screen& screen) { session_.SetScreen(screen); }
  const Screen& ScreenOf() const { return session_.ScreenOf(); }

  void Press(int column, int row);
  void Release();
  bool KeyDown();  // a press not yet released
  void Tap(int column, int row);
  // Pen-down and pen-up at a point of the window (client pixels): the key
  // under it, or nothing at all for a miss.
  void Pen(int x, int y);
  // The pen-down alone: true when it pressed a key, which stays down.
  bool PenDown(int x, int y);
  // Virtual time passes; a run still going takes a slice of its steps first.
  void Wait(int milliseconds);
  // Runs the actions until the sequence ends or the calculator asks to exit.
  // Each action waits until a run started by the one before has ended. With
  // keys checked against the face, a key the face shown at that moment does
  // not have stops the sequence there (RefusedKey names it); without, any
  // cell of the key table may be tapped, as the engine's tests do.
  void Run(const std::vector<BatchAction>& actions);
  void CheckKeysAgainstTheFace(bool check) { checkFace_ = check; }
  // The action naming a key the face in force lacked, when one stopped the
  // last Run.
  const std::optional<BatchAction>& RefusedKey() const { return refusedKey_; }
  // Parses and runs a key sequence; false (and nothing run) on a bad token.
  bool Keys(std::string_view sequence);
  // Lets a run in progress (and its pauses and a held display, on the
  // virtual clock) finish; false when the real-time limit stopped it
  // first, as a tap would.
  bool Settle(double timeoutSeconds);
  bool Settle() { return Settle(runTimeoutSeconds_); }
  // Waits until no worker is left; a pause stays pending.
  void WaitForWorker();
  // The real time that all runs from now on may take together; a run still
  // going when it is up is stopped, and so is every run started later.
  void SetTimeout(double seconds);
  // The real time each run may take on its own.
  void SetRunTimeout(double seconds) { runTimeoutSeconds_ = seconds; }
  bool TimedOut() const { return timedOut_; }
  // A flag a signal handler raises: once it is non-zero the run going is
  // stopped as a tap would, and nothing more is typed.
  void StopWhenRaised(const std::atomic<int>* flag) { stopFlag_ = flag; }
  bool StopRaised() const { return stopFlag_ != nullptr && stopFlag_->load() != 0; }

 private:
  // Virtual time passes: each timer fires as it falls due.
  void Advance(int milliseconds);
  // Virtual time runs on to the next timer due (at least a millisecond).
  void AdvanceToNextTimer();
  void FinishDisplayHold();

  // Whether the face in force has the key the action names.
  bool OnFace(const BatchAction& action) const;

  double runTimeoutSeconds_ = 60.0;
  std::optional<BatchAction> refusedKey_;
  bool checkFace_ = false;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool timedOut_ = false;
  const std::atomic<int>* stopFlag_ = nullptr;
  HeadlessPlatform platform_;
  Session session_;  // after the platform it runs on
};

// The program's front door: --help and --version, the program listing
// options, batch mode with --keys, and the window without any of them.
// Returns the process exit status.
int RunFromCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace quillix
