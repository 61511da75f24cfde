#pragma once

// The platform of batch mode and the tests: time is virtual and only moves when asked; the
// clipboard lives in memory.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "shell/shell_platform.h"
#include "shell/timer_table.h"
#include "shell/worker_thread.h"

namespace quillix {

class HeadlessPlatform : public ShellPlatform {
 public:
  std::int64_t NowMilliseconds() override { return now_; }
  void StartTimer(TimerId id, int milliseconds) override { timers_.Start(id, now_, milliseconds); }
  void StopTimer(TimerId id) override { timers_.Stop(id); }
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  std::optional<std::string> ClipboardText() override { return clipboard_; }
  void StartWorker(WorkerRun run) override { worker_.Start(std::move(run)); }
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
  void JoinWorker() override { worker_.Join(); }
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
  WorkerThread worker_;  // last: it ends before the rest goes
};

}  // namespace quillix
