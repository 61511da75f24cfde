#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillix {

// DisplayHold ends the one second a peek or a "NULL" keeps the display after
// its key is released.
enum class TimerId : int { Run = 100, Hold = 101, Pause = 102, DisplayHold = 103 };

// Everything the engine needs from the world outside it. The window shell
// implements it with real time and the desktop clipboard; batch mode and the
// tests implement it with a virtual clock.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual std::int64_t NowMilliseconds() = 0;
  // Blocks the calling thread; with a virtual clock it only advances time.
  virtual void Sleep(int milliseconds) = 0;
  virtual void StartTimer(TimerId id, int milliseconds) = 0;
  virtual void StopTimer(TimerId id) = 0;

  // Clipboard text is UTF-8.
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::optional<std::string> ClipboardText() = 0;

  // Runs `work` on the worker thread. The engine starts one only when the
  // previous worker has done its last work on the machine.
  virtual void StartWorker(std::function<void()> work) = 0;

  // May be called from the worker.
  virtual void RequestRedraw() = 0;
  // The face must be rebuilt: layout, brightness or geometry changed.
  virtual void RebuildFace() = 0;
  virtual void ShowHelp() = 0;
  virtual void RequestExit() = 0;
};

}  // namespace quillix
