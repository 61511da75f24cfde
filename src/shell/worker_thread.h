#pragma once

#include <functional>
#include <thread>

namespace quillix {

// The one worker thread of a calculator. Starting a new worker first joins
// the previous one, which has already done its last work on the machine.
class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { Join(); }

  void Start(std::function<void()> work);
  void Join();

 private:
  std::thread thread_;
};

}  // namespace quillix
