#pragma once

// The engine's platform in the Qt window: real time, the desktop clipboard,
// QTimers for the engine's timers, and a worker whose requests to redraw
// wake the event loop, so the engine only ever runs on the window's thread.

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "shell/shell_platform.h"
#include "shell/worker_thread.h"

namespace quillix {

class QtPlatform : public ShellPlatform {
 public:
  // `onTimer` hears each tick of an engine timer; `onWake` is called on the
  // window's thread after the worker asked for a redraw.
  QtPlatform(std::function<void(TimerId)> onTimer, std::function<void()> onWake);
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  std::int64_t NowMilliseconds() override;
  void StartTimer(TimerId id, int milliseconds) override;
  void StopTimer(TimerId id) override;
  void SetClipboardText(const std::string& text) override;
  std::optional<std::string> ClipboardText() override;
  void StartWorker(WorkerRun run) override { worker_.Start(std::move(run)); }
  void RequestRedraw() override;
  void RebuildFace() override {
    rebuildRequested_ = true;
    redrawRequested_ = true;
  }
  void ShowHelp() override;
  void RequestExit() override { exitRequested_ = true; }

  bool ExitRequested() const override { return exitRequested_; }
  void JoinWorker() override { worker_.Join(); }
  bool TakeRedrawRequest() override { return redrawRequested_.exchange(false); }
  bool TakeRebuildRequest() override { return rebuildRequested_.exchange(false); }

  // How help is shown; the guide opened by the desktop by default.
  void SetHelp(std::function<void()> help) { help_ = std::move(help); }

 private:
  QTimer* TimerOf(TimerId id);

  std::function<void(TimerId)> onTimer_;
  std::function<void()> onWake_;
  std::function<void()> help_;
  // Lives on the window's thread: what the worker posts runs there.
  QObject context_;
  std::map<TimerId, std::unique_ptr<QTimer>> timers_;
  std::atomic<bool> redrawRequested_{true};
  std::atomic<bool> rebuildRequested_{false};
  std::atomic<bool> wakePosted_{false};
  WorkerThread worker_;
  bool exitRequested_ = false;
};

}  // namespace quillix
