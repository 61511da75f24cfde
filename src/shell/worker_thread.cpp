/*
 * Runs handed-over work on a single thread, created by the first Start. Start fills next_ and sets
 * busy_; Serve takes the run, works with the mutex released, then clears busy_, which Start and
 * Join wait for. All waiters share changed_, hence notify_all.
 */
#include "shell/worker_thread.h"

#include <utility>

namespace quillix {

WorkerThread::~WorkerThread() {
  {
    // Set under the mutex, so Serve cannot miss it between its check and its sleep.
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WorkerThread::Start(WorkerRun run) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  next_ = std::move(run);
  busy_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
  lock.unlock();
  changed_.notify_all();
}

void WorkerThread::Join() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
}

void WorkerThread::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || next_; });
    if (!next_) return;  // told to quit with nothing left to run
    WorkerRun run = std::move(next_);
    next_ = nullptr;
    lock.unlock();
    while (run(SliceLimit{})) {
    }
    run = nullptr;  // its captures go before the next run may start
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace quillix
