#pragma once

// The platform of the calculator in a browser: the page's clock, timers kept
// here and fired by the page's event loop, the browser's clipboard as the
// page last gave it, and a worker that has no thread: its run is handed out
// in slices between the page's events.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/platform.h"

namespace quillix {

class WebPlatform : public Platform {
 public:
  std::int64_t NowMilliseconds() override;
  void StartTimer(TimerId id, int milliseconds) override;
  void StopTimer(TimerId id) override;
  void SetClipboardText(const std::string& text) override;
  std::optional<std::string> ClipboardText() override { return clipboard_; }
  void StartWorker(WorkerRun run) override { run_ = std::move(run); }
  void RequestRedraw() override { redraw_ = true; }
  void RebuildFace() override { rebuild_ = true; }
  void ShowHelp() override;
  void RequestExit() override { exitRequested_ = true; }

  // The text the browser's clipboard held when the page last looked.
  void TakeClipboardText(std::string text) { clipboard_ = std::move(text); }

  // One slice of the run of the worker, if there is one, until the deadline
  // on the clock; true while the run goes on.
  bool RunSlice(std::int64_t deadline);
  bool WorkerWaiting() const { return static_cast<bool>(run_); }

  // Fires the timers that are due, the earliest first; `onTimer` handles
  // one. Returns the milliseconds to the next one, or -1 when none runs.
  template <typename Handler>
  int FireDueTimers(Handler onTimer) {
    for (;;) {
      const std::optional<TimerId> due = DueTimer();
      if (!due) break;
      onTimer(*due);
    }
    return MillisecondsToNextTimer();
  }

  bool TakeRedrawRequest() { return std::exchange(redraw_, false); }
  bool TakeRebuildRequest() { return std::exchange(rebuild_, false); }
  bool TakeExitRequest() { return std::exchange(exitRequested_, false); }

 private:
  struct Timer {
    std::int64_t due;
    int interval;
  };
  // A due timer, moved on to its next time (timers repeat until stopped).
  std::optional<TimerId> DueTimer();
  int MillisecondsToNextTimer();

  std::map<TimerId, Timer> timers_;
  std::optional<std::string> clipboard_;
  WorkerRun run_;
  bool redraw_ = false;
  bool rebuild_ = false;
  bool exitRequested_ = false;
};

}  // namespace quillix
