#include "shell/batch/headless_platform.h"

namespace quillix {

void HeadlessPlatform::StartTimer(TimerId id, int milliseconds) {
  timers_[id] = Timer{now_ + milliseconds, milliseconds};
}

void HeadlessPlatform::StopTimer(TimerId id) {
  timers_.erase(id);
}

std::optional<std::int64_t> HeadlessPlatform::NextTimerDue() const {
  std::optional<std::int64_t> earliest;
  for (const auto& [id, timer] : timers_) {
    if (!earliest || timer.due < *earliest) earliest = timer.due;
  }
  return earliest;
}

void HeadlessPlatform::Advance(int milliseconds, const std::function<void(TimerId)>& onTimer) {
  const std::int64_t end = now_ + milliseconds;
  for (;;) {
    const std::optional<std::int64_t> due = NextTimerDue();
    if (!due || *due > end) break;
    now_ = *due;
    for (auto& [id, timer] : timers_) {
      if (timer.due != now_) continue;
      timer.due += timer.interval > 0 ? timer.interval : 1;  // timers repeat until stopped
      const TimerId fired = id;
      onTimer(fired);
      break;  // the handler may have changed the timers
    }
  }
  now_ = end;
}

}  // namespace quillix
