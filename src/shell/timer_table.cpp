/*
 * Keeps one repeating timer per id and finds the earliest by scanning them all, so starting an id
 * again replaces its due time and interval.
 */
#include "shell/timer_table.h"

#include <algorithm>

namespace quillix {

void TimerTable::Start(TimerId id, std::int64_t now, int milliseconds) {
  timers_[id] = Timer{now + milliseconds, milliseconds};
}

std::optional<std::int64_t> TimerTable::NextDue() const {
  std::optional<std::int64_t> earliest;
  for (const auto& [id, timer] : timers_) {
    if (!earliest || timer.due < *earliest) earliest = timer.due;
  }
  return earliest;
}

std::optional<TimerId> TimerTable::TakeDue(std::int64_t now) {
  auto earliest = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.due <= now &&
        (earliest == timers_.end() || it->second.due < earliest->second.due)) {
      earliest = it;
    }
  }
  if (earliest == timers_.end()) return std::nullopt;
  Timer& timer = earliest->second;
  // With an interval of 0 the timer would stay due at `now`, and a caller's loop over due timers
  // would never end.
  const int interval = std::max(timer.interval, 1);
  // Due at 100 every 50: taken at 120 it moves to 150, taken at 170 to 220.
  timer.due = timer.due + interval > now ? timer.due + interval : now + interval;
  return earliest->first;
}

}  // namespace quillix
