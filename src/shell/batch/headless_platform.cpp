#include "shell/batch/headless_platform.h"

namespace quillix {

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
