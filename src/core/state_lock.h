#pragma once

#include <mutex>
#include <thread>

#include "core/state.h"

namespace quillix {

// The window's (or batch's) way into the machine: it announces itself, so
// that a running worker steps aside at its next step instead of taking the
// lock straight back.
inline std::unique_lock<std::mutex> LockState(MachineState& m) {
  m.LockRequests.fetch_add(1);
  std::unique_lock<std::mutex> lock(m.StateLock);
  m.LockRequests.fetch_sub(1);
  return lock;
}

// Called by the worker between steps, with the machine consistent: it lets
// a waiting thread in and takes the lock back after it.
inline void LetOthersIn(MachineState& m) {
  std::unique_lock<std::mutex>* lock = m.Work.WorkerLock;
  if (lock == nullptr || m.LockRequests.load(std::memory_order_relaxed) == 0) return;
  lock->unlock();
  while (m.LockRequests.load() > 0) std::this_thread::yield();
  lock->lock();
}

}  // namespace quillix
