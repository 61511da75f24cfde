#pragma once

// The one worker thread of a calculator, started with its first run and kept
// for every run after it: a SOLVE or an integral keyed again and again does
// not pay for a new thread each time.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/platform.h"

namespace quillix {

// Runs each run handed to it in one unlimited slice, one run at a time.
// Starting a run first waits for the previous one to return, which it does
// after its last work on the machine.
class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread();

  void Start(WorkerRun run);
  // Waits until the run handed last has returned.
  void Join();

 private:
  void Serve();

  std::mutex mutex_;
  std::condition_variable changed_;
  WorkerRun next_;     // handed over, not yet taken
  bool busy_ = false;  // a run is handed over or running
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace quillix
