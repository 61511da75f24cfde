#pragma once

// The engine's platform on a desktop: real time, the desktop clipboard, and timers whose ticks
// come back as events, so the engine only ever runs on the thread of the event loop.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "shell/help_launcher.h"
#include "shell/shell_platform.h"
#include "shell/worker_thread.h"

namespace quillix {

class SdlPlatform : public ShellPlatform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  std::int64_t NowMilliseconds() override;
  void StartTimer(TimerId id, int milliseconds) override;
  void StopTimer(TimerId id) override;
  void SetClipboardText(const std::string& text) override;
  std::optional<std::string> ClipboardText() override;
  void StartWorker(WorkerRun run) override { worker_.Start(std::move(run)); }
  // From the worker it also wakes the event loop.
  void RequestRedraw() override;
  void RebuildFace() override {
    rebuildRequested_ = true;
    redrawRequested_ = true;
  }
  // The guide opens in the background; the window never waits for it.
  void ShowHelp() override { OpenGuide(std::cerr); }
  void RequestExit() override { exitRequested_ = true; }

  // The timer an event is a tick of, when that timer still runs as it was
  // started; ticks that were already queued when it stopped or restarted are
  // stale and give nothing.
  std::optional<TimerId> LiveTimerOf(const SDL_Event& event) const;

  bool ExitRequested() const override { return exitRequested_; }
  void JoinWorker() override { worker_.Join(); }
  bool TakeRedrawRequest() override;
  bool TakeRebuildRequest() override { return rebuildRequested_.exchange(false); }

 private:
  struct RunningTimer {
    SDL_TimerID sdlId;
    std::uint8_t generation;
  };

  std::uint32_t tickEventType_;
  std::map<TimerId, RunningTimer> timers_;
  std::uint8_t nextGeneration_ = 0;
  std::atomic<bool> redrawRequested_{true};
  std::atomic<bool> rebuildRequested_{false};
  std::thread::id eventThread_ = std::this_thread::get_id();
  WorkerThread worker_;
  bool exitRequested_ = false;
};

}  // namespace quillix
