#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/platform.h"
#include "shell/worker_thread.h"

namespace quillix {

// The platform of batch mode and the tests: time is virtual and only moves
// when asked; the clipboard lives in memory.
class HeadlessPlatform : public Platform {
 public:
  std::int64_t NowMilliseconds() override { return now_; }
  void Sleep(int milliseconds) override;
  void StartTimer(TimerId id, int milliseconds) override;
  void StopTimer(TimerId id) override;
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  std::optional<std::string> ClipboardText() override { return clipboard_; }
  void StartWorker(std::function<void()> work) override { worker_.Start(std::move(work)); }
  void RequestRedraw() override {}  // nothing is drawn
  void RebuildFace() override { ++faceRebuilds_; }
  void ShowHelp() override {}  // there is no help viewer
  void RequestExit() override { exitRequested_ = true; }

  // Lets time pass, firing each timer as it falls due.
  void Advance(int milliseconds, const std::function<void(TimerId)>& onTimer);
  // The due time of the earliest running timer.
  std::optional<std::int64_t> NextTimerDue() const;

  bool ExitRequested() const { return exitRequested_; }
  // Waits for the worker to end; the caller has stopped the run.
  void JoinWorker() { worker_.Join(); }
  int FaceRebuilds() const { return faceRebuilds_; }
  bool TimerRunning(TimerId id) const { return timers_.count(id) != 0; }

 private:
  struct Timer {
    std::int64_t due;
    int interval;
  };
  std::int64_t now_ = 0;
  std::map<TimerId, Timer> timers_;
  std::optional<std::string> clipboard_;
  int faceRebuilds_ = 0;
  bool exitRequested_ = false;
  WorkerThread worker_;  // last: it ends before the rest goes
};

}  // namespace quillix
