#pragma once

// The platform of batch mode and the tests: time is virtual and only moves when asked; the
// clipboard lives in memory; runs go to a worker thread, or stay for the caller to run in
// slices on its own thread.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "shell/shell_platform.h"
#include "shell/timer_table.h"
#include "shell/worker_thread.h"

namespace quillix {

// Where a run goes. Batch mode waits for every run before its next key, so
// it runs them itself: no thread is woken, and none is handed the machine.
enum class RunsOn { WorkerThread, CallingThread };

class HeadlessPlatform : public ShellPlatform {
 public:
  explicit HeadlessPlatform(RunsOn runsOn = RunsOn::WorkerThread) : runsOn_(runsOn) {}

  std::int64_t NowMilliseconds() override { return now_; }
  void StartTimer(TimerId id, int milliseconds) override { timers_.Start(id, now_, milliseconds); }
  void StopTimer(TimerId id) override { timers_.Stop(id); }
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  std::optional<std::string> ClipboardText() override { return clipboard_; }
  void StartWorker(WorkerRun run) override;
  void RequestRedraw() override { redrawRequested_ = true; }
  void RebuildFace() override {
    ++faceRebuilds_;
    rebuildRequested_ = true;
  }
  void ShowHelp() override {}  // there is no help viewer
  void RequestExit() override { exitRequested_ = true; }

  // Lets time pass, firing each timer as it falls due.
  void Advance(int milliseconds, const std::function<void(TimerId)>& onTimer);
  // The due time of the earliest running timer.
  std::optional<std::int64_t> NextTimerDue() const { return timers_.NextDue(); }

  bool TakeRedrawRequest() override { return redrawRequested_.exchange(false); }
  bool TakeRebuildRequest() override { return rebuildRequested_.exchange(false); }
  bool ExitRequested() const override { return exitRequested_; }
  void JoinWorker() override;
  // On the calling thread: one slice of the run kept, within `limit`; true
  // while a run (this one, or the next it started as it ended) is kept.
  bool RunSlice(const SliceLimit& limit);
  bool RunKept() const { return static_cast<bool>(kept_); }
  int FaceRebuilds() const { return faceRebuilds_; }
  bool TimerRunning(TimerId id) const { return timers_.Running(id); }

 private:
  std::int64_t now_ = 0;
  TimerTable timers_;
  std::optional<std::string> clipboard_;
  int faceRebuilds_ = 0;
  // Set by the worker too.
  std::atomic<bool> redrawRequested_{false};
  std::atomic<bool> rebuildRequested_{false};
  bool exitRequested_ = false;
  RunsOn runsOn_;
  WorkerRun kept_;       // a run for the calling thread, not yet ended
  WorkerThread worker_;  // last: it ends before the rest goes
};

}  // namespace quillix
