#include "shell/worker_thread.h"

#include <utility>

namespace quillix {

void WorkerThread::Start(WorkerRun run) {
  Join();
  thread_ = std::thread([run = std::move(run)] {
    while (run(SliceLimit{})) {
    }
  });
}

void WorkerThread::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace quillix
