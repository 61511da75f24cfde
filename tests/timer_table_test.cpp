// The timers of the shells whose own loop fires them: the earliest first,
// repeating until stopped, and a late clock fires a timer once, not once for
// every interval it missed.
#include "shell/timer_table.h"

#include <gtest/gtest.h>

namespace quillix {
namespace {

TEST(TimerTable, TheEarliestDueFiresFirstAndRepeatsUntilStopped) {
  TimerTable timers;
  timers.Start(TimerId::Run, 0, 100);
  timers.Start(TimerId::Hold, 0, 30);
  EXPECT_EQ(timers.NextDue(), 30);
  EXPECT_FALSE(timers.TakeDue(29));
  EXPECT_EQ(timers.TakeDue(30), TimerId::Hold);
  EXPECT_EQ(timers.NextDue(), 60);
  EXPECT_EQ(timers.TakeDue(100), TimerId::Hold);  // due at 60, the earlier
  EXPECT_EQ(timers.TakeDue(100), TimerId::Run);
  timers.Stop(TimerId::Hold);
  EXPECT_FALSE(timers.Running(TimerId::Hold));
  EXPECT_EQ(timers.NextDue(), 200);
}

TEST(TimerTable, ALateClockFiresOnceAndMovesOnFromNow) {
  TimerTable timers;
  timers.Start(TimerId::Run, 0, 10);
  EXPECT_EQ(timers.TakeDue(1000), TimerId::Run);
  EXPECT_FALSE(timers.TakeDue(1000)) << "no burst for the 99 intervals missed";
  EXPECT_EQ(timers.NextDue(), 1010);
  EXPECT_EQ(timers.TakeDue(1010), TimerId::Run);
}

}  // namespace
}  // namespace quillix
