#pragma once

// The platform of the calculator in a browser: the page's clock, timers kept
// in a table and fired by the page's event loop, the browser's clipboard as
// the page last gave it, and a worker that has no thread: its run is handed
// out in slices between the page's events.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "shell/shell_platform.h"
#include "shell/timer_table.h"

namespace quillix {

class WebPlatform : public ShellPlatform {
 public:
  std::int64_t NowMilliseconds() override;
  void StartTimer(TimerId id, int milliseconds) override {
    timers_.Start(id, NowMilliseconds(), milliseconds);
  }
  void StopTimer(TimerId id) override { timers_.Stop(id); }
  void SetClipboardText(const std::string& text) override;
  std::optional<std::string> ClipboardText() override { return clipboard_; }
  void StartWorker(WorkerRun run) override { run_ = std::move(run); }
  void RequestRedraw() override { redraw_ = true; }
  void RebuildFace() override { rebuild_ = true; }
  void ShowHelp() override;
  // A page is not closed by its calculator: ON as the last key leaves it
  // as a new start would find it.
  void RequestExit() override {}

  bool TakeRedrawRequest() override { return std::exchange(redraw_, false); }
  bool TakeRebuildRequest() override { return std::exchange(rebuild_, false); }
  bool ExitRequested() const override { return false; }
  // The run was told to stop: its last slice ends it.
  void JoinWorker() override;

  // The text the browser's clipboard held when the page last looked.
  void TakeClipboardText(std::string text) { clipboard_ = std::move(text); }

  // One slice of the run of the worker, if there is one, until the deadline
  // on the clock; true while the run goes on.
  bool RunSlice(std::int64_t deadline);
  bool WorkerWaiting() const { return static_cast<bool>(run_); }

  // The earliest timer due now, moved on to its next time.
  std::optional<TimerId> TakeDueTimer() { return timers_.TakeDue(NowMilliseconds()); }
  // Milliseconds to the next timer, none when no timer runs.
  std::optional<int> MillisecondsToNextTimer();

 private:
  TimerTable timers_;
  std::optional<std::string> clipboard_;
  WorkerRun run_;
  bool redraw_ = false;
  bool rebuild_ = false;
};

}  // namespace quillix
