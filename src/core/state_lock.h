#pragma once

// Sharing the machine between the window's thread and a worker: the state lock taken in turns,
// and waiting for a worker's end.

#include <chrono>
#include <mutex>

#include "core/state.h"

namespace quillix {

// The window's (or batch's) way into the machine: it announces itself, so
// that a running worker steps aside at its next step instead of taking the
// lock straight back.
inline std::unique_lock<std::mutex> LockState(MachineState& m) {
  m.LockRequests.fetch_add(1);
  std::unique_lock<std::mutex> lock(m.StateLock);
  if (m.LockRequests.fetch_sub(1) == 1) m.LockRequests.notify_all();
  return lock;
}

// Called by the worker between steps, with the machine consistent: it lets
// a waiting thread in and takes the lock back after it.
inline void LetOthersIn(MachineState& m) {
  std::unique_lock<std::mutex>* lock = m.Work.WorkerLock;
  if (lock == nullptr || m.LockRequests.load(std::memory_order_relaxed) == 0) return;
  lock->unlock();
  // Sleeps until every thread that asked has had its turn at the lock.
  for (int waiting = m.LockRequests.load(); waiting > 0; waiting = m.LockRequests.load()) {
    m.LockRequests.wait(waiting);
  }
  lock->lock();
}

// The worker's last act, after it has cleared WorkerActive and let go of the
// state lock: wakes whoever waits for the end of the run.
inline void AnnounceWorkerEnd(MachineState& m) {
  { const std::lock_guard<std::mutex> guard(m.WorkerEndLock); }
  m.WorkerEnded.notify_all();
}

// Sleep, without the state lock, until no worker is active (or the deadline
// passes: then false).
inline void WaitForWorkerEnd(MachineState& m) {
  std::unique_lock<std::mutex> lock(m.WorkerEndLock);
  m.WorkerEnded.wait(lock, [&m] { return !m.Work.WorkerActive; });
}

inline bool WaitForWorkerEnd(MachineState& m, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(m.WorkerEndLock);
  return m.WorkerEnded.wait_until(lock, deadline, [&m] { return !m.Work.WorkerActive; });
}

}  // namespace quillix
