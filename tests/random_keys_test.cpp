// Long random tap sequences: whatever the user taps, the machine keeps its
// invariants (and the sanitizer builds see every memory access).
#include <cmath>
#include <random>

#include "base/rounding.h"
#include "calculator_fixture.h"
#include "core/keytable.h"
#include "keys/dispatch.h"

namespace quillix::testing {
namespace {

bool IsTenDigitNumber(const Value& v) {
  for (double part : {v.re, v.im}) {
    if (!std::isfinite(part) || std::fabs(part) > kMaxMagnitude) return false;
    if (part != 0.0 && std::fabs(part) <= kMinMagnitude) return false;
  }
  return true;
}

void ExpectInvariants(MachineState& m) {
  EXPECT_GE(m.Mode.PrefixState, 0);
  EXPECT_LE(m.Mode.PrefixState, 44);
  EXPECT_GE(m.Mode.DisplayDigits, 0);
  EXPECT_LE(m.Mode.DisplayDigits, 9);
  EXPECT_GE(m.Mode.ResultMatrix, 0);
  EXPECT_LE(m.Mode.ResultMatrix, 4);
  EXPECT_TRUE(m.Work.DotFlag == 0 || m.Work.DotFlag == 1);
  EXPECT_LE(m.Work.DigitCount, 10);
  EXPECT_LE(m.Display.Text.size(), 30u);
  for (const Value* v : {&m.X, &m.Y, &m.Z, &m.T, &m.LastX}) {
    EXPECT_TRUE(IsTenDigitNumber(*v)) << v->re << " " << v->im;
  }
  for (const Value& r : m.Registers) EXPECT_TRUE(IsTenDigitNumber(r)) << r.re;
}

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
    ExpectInvariants(session.Machine());
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace quillix::testing
