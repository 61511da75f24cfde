#pragma once

// The engine's interface to the world outside it: clock, timers, clipboard, worker runs and the
// requests it leaves for the shell. Each shell implements it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillix {

// DisplayHold ends the one second a peek or a "NULL" keeps the display after
// its key is released.
enum class TimerId : int { Run = 100, Hold = 101, Pause = 102, DisplayHold = 103 };

// How far one slice of a worker's run may go: at most `steps` steps (-1: no
// limit) and, when `deadlineMilliseconds` is not -1, until the platform's
// clock reaches it. A slice without limits runs to the end of the run.
struct SliceLimit {
  std::int64_t steps = -1;
  std::int64_t deadlineMilliseconds = -1;
};

// A worker's run, a slice at a time: true while the run goes on after the
// slice, false once it has ended.
using WorkerRun = std::function<bool(const SliceLimit&)>;

// Everything the engine needs from the world outside it. The window shell
// implements it with real time and the desktop clipboard; batch mode and the
// tests implement it with a virtual clock.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual std::int64_t NowMilliseconds() = 0;
  virtual void StartTimer(TimerId id, int milliseconds) = 0;
  virtual void StopTimer(TimerId id) = 0;

  // Clipboard text is UTF-8.
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::optional<std::string> ClipboardText() = 0;

  // Runs `run` in slices until it returns false: a native platform calls it
  // once, unlimited, on its worker thread; a platform without threads calls
  // it in bounded slices between its events. The engine starts one only when
  // the previous worker has done its last work on the machine.
  virtual void StartWorker(WorkerRun run) = 0;

  // May be called from the worker.
  virtual void RequestRedraw() = 0;
  // The face must be rebuilt: layout, brightness or geometry changed.
  virtual void RebuildFace() = 0;
  virtual void ShowHelp() = 0;
  virtual void RequestExit() = 0;
};

}  // namespace quillix
