#include "shell/batch/headless_platform.h"

namespace quillix {

void HeadlessPlatform::StartWorker(WorkerRun run) {
  if (runsOn_ == RunsOn::CallingThread) {
    kept_ = std::move(run);
  } else {
    worker_.Start(std::move(run));
  }
}

bool HeadlessPlatform::RunSlice(const SliceLimit& limit) {
  if (!kept_) return false;
  // The run may start the next one as it ends (SOLVE's R/S): that one is
  // kept for the next slice.
  WorkerRun run = std::move(kept_);
  kept_ = nullptr;
  const bool more = run(limit);
  if (more && !kept_) kept_ = std::move(run);
  return static_cast<bool>(kept_);
}

void HeadlessPlatform::JoinWorker() {
  // The caller has stopped the run: its next slice ends it.
  while (kept_) RunSlice(SliceLimit{});
  worker_.Join();
}

void HeadlessPlatform::Advance(int milliseconds, const std::function<void(TimerId)>& onTimer) {
  const std::int64_t end = now_ + milliseconds;
  for (;;) {
    const std::optional<std::int64_t> due = timers_.NextDue();
    if (!due || *due > end) break;
    now_ = *due;
    // One at a time: the handler may start or stop timers.
    if (const std::optional<TimerId> fired = timers_.TakeDue(now_)) onTimer(*fired);
  }
  now_ = end;
}

}  // namespace quillix
