// Long random tap sequences: whatever the user taps, the machine keeps its
// invariants (and the sanitizer builds see every memory access).
#include <random>

#include "calculator_fixture.h"
#include "core/keytable.h"
#include "core/state_validation.h"
#include "keys/dispatch.h"

namespace quillix::testing {
namespace {

TEST(RandomKeys, TapSequencesKeepTheMachineSound) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> column(0, kKeyColumns - 1);
  std::uniform_int_distribution<int> row(0, kKeyRows - 1);
  for (int sequence = 0; sequence < 300; ++sequence) {
    BatchSession session;
    // Recorded programs may loop for ever: each run gets a step budget, and a
    // chain of pauses a moment of real time.
    session.Machine().Work.StepBudget = 500;
    session.SetRunTimeout(0.05);
    session.Platform().SetClipboardText(sequence % 2 ? "-1.25E-7" : "123456789012");
    for (int tap = 0; tap < 60 && !session.Platform().ExitRequested(); ++tap) {
      const int c = column(random);
      const int r = row(random);
      session.Tap(c, r);
      session.Settle();
      // The hold state sleeps a virtual second per key; keep time moving.
      session.Wait(10);
    }
    SCOPED_TRACE(sequence);
    EXPECT_EQ(MachineFault(session.Machine()), "");
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace quillix::testing
