#pragma once

// The engine's timers for a shell whose own loop fires them (batch mode's
// virtual clock, the browser's event loop): each repeats until stopped, and
// the earliest due is taken first. Knows no clock: callers pass the time.

#include <cstdint>
#include <map>
#include <optional>

#include "core/platform.h"

namespace quillix {

class TimerTable {
 public:
  void Start(TimerId id, std::int64_t now, int milliseconds);
  void Stop(TimerId id) { timers_.erase(id); }
  bool Running(TimerId id) const { return timers_.count(id) != 0; }
  // When the earliest running timer falls due.
  std::optional<std::int64_t> NextDue() const;
  // The earliest timer due by `now`, moved on to its next time: one
  // interval on, or one interval from now when the clock came late, so
  // that it does not fire a burst of catch-up ticks.
  std::optional<TimerId> TakeDue(std::int64_t now);

 private:
  struct Timer {
    std::int64_t due;
    int interval;
  };
  std::map<TimerId, Timer> timers_;
};

}  // namespace quillix
