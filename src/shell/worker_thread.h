#pragma once

#include <thread>

#include "core/platform.h"

namespace quillix {

// The one worker thread of a calculator: it runs a worker's run in one
// unlimited slice. Starting a new worker first joins the previous one, which
// has already done its last work on the machine.
class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { Join(); }

  void Start(WorkerRun run);
  void Join();

 private:
  std::thread thread_;
};

}  // namespace quillix
