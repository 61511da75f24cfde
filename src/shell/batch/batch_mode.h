#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "core/state_lock.h"
#include "shell/batch/headless_platform.h"
#include "shell/batch/key_tokens.h"
#include "shell/face/screen.h"

namespace quillix {

// A calculator driven by keystroke actions on a virtual clock, exactly as taps
// drive the window.
class BatchSession {
 public:
  BatchSession();
  ~BatchSession();
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;

  MachineState& Machine() { return machine_; }
  HeadlessPlatform& Platform() { return platform_; }

  // The emulated screen pen taps are hit-tested on; the layout is the
  // machine's LayoutType.
  void SetScreen(const Screen& screen) { screen_ = screen; }
  const Screen& ScreenOf() const { return screen_; }

  void Press(int column, int row);
  void Release();
  bool KeyDown();  // a press not yet released
  void Tap(int column, int row);
  // Pen-down and pen-up at a point of the window (client pixels): the key
  // under it, or nothing at all for a miss.
  void Pen(int x, int y);
  // The pen-down alone: true when it pressed a key, which stays down.
  bool PenDown(int x, int y);
  void Wait(int milliseconds);
  // Runs the actions until the sequence ends or the calculator asks to exit.
  // Each action waits until a run started by the one before has ended.
  void Run(const std::vector<BatchAction>& actions);
  // Parses and runs a key sequence; false (and nothing run) on a bad token.
  bool Keys(std::string_view sequence);
  // Lets a run in progress (and its pauses, on the virtual clock) finish;
  // false when the real-time limit stopped it first, as a tap would.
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

 private:
  // The worker shares the machine: every touch from here holds its lock.
  std::unique_lock<std::mutex> Lock() { return LockState(machine_); }

  double runTimeoutSeconds_ = 60.0;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  Screen screen_ = kDefaultScreen;
  bool timedOut_ = false;
  HeadlessPlatform platform_;
  MachineState machine_;
};

// The --keys command line: returns the process exit status.
int RunBatchMode(int argc, char** argv, std::ostream& out, std::ostream& err);
bool WantsBatchMode(int argc, char** argv);

}  // namespace quillix
