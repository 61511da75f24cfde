// Long random keystroke sequences through the key dispatcher, with presses
// and releases apart, holds, program mode, recorded programs run under a
// step budget, SOLVE and integration. After every key the machine must keep
// its invariants; after every sequence its state file must load back into an
// identical machine.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/keytable.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state_codec.h"
#include "core/state_validation.h"
#include "core/statefile.h"
#include "core/step_code.h"
#include "shell/batch/batch_mode.h"

namespace quillix::testing {
namespace {

// Key fragments that reach the deep states: program mode, labels, runs,
// subroutines, SOLVE and integration.
const char* const kFragments[] = {
    "g R/S",       "f SST SQRT", "f SST 1", "GSB SQRT", "GSB 1", "R/S",   "f / SQRT",
    "f * SQRT",    "1 ENTER 2",  "g GSB",   "GTO SQRT", "f 6 1", "f 5 1", "2 ENTER 3 f SIN EXP",
    "RCL CHS EXP", "g TAN",      "f R/S",   "SST",      "g SST", "g - 3",
};

struct Generator {
  std::mt19937 random;
  explicit Generator(unsigned seed) : random(seed) {}
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
};

// One random action: mostly single taps, sometimes a press held across the
// hold timer, a wait, or a fragment.
void RandomAction(BatchSession& session, Generator& g, long& keys) {
  const int kind = g.Below(100);
  if (kind < 70) {
    const int c = g.Below(kKeyColumns);
    const int r = g.Below(kKeyRows);
    if (KeyCellId{c, r} == kOnCell) return;  // leaving would end the sequence
    session.Tap(c, r);
    ++keys;
  } else if (kind < 75) {
    session.Press(g.Below(kKeyColumns - 1), g.Below(kKeyRows - 1));
    session.Wait(500 * g.Below(7));
    session.Release();
    ++keys;
  } else if (kind < 78) {
    session.Wait(250 * g.Below(8));
  } else {
    ASSERT_TRUE(session.Keys(kFragments[g.Below(std::size(kFragments))]));
    keys += 3;
  }
  session.Settle();
}

TEST(PropertyTest, RandomKeySequencesKeepTheMachineSound) {
  long keys = 0;
  for (unsigned seed : {1u, 7u, 2026u, 4242u, 99991u}) {
    Generator g(seed);
    for (int sequence = 0; sequence < 40; ++sequence) {
      BatchSession session;
      session.Machine().Work.StepBudget = 400;
      session.SetRunTimeout(0.05);
      session.Platform().SetClipboardText(sequence % 2 ? "-1.25E-7" : "123456789012");
      for (int action = 0; action < 250; ++action) {
        RandomAction(session, g, keys);
        const std::string fault = MachineFault(session.Machine());
        ASSERT_EQ(fault, "") << "seed " << seed << " sequence " << sequence << " action " << action;
      }
      // The state file holds everything the machine keeps.
      const std::vector<std::uint8_t> saved = EncodeState(session.Machine());
      BatchSession reloaded;
      ASSERT_TRUE(LoadStateFromBytes(reloaded.Machine(), saved).ok())
          << "seed " << seed << " sequence " << sequence << ": "
          << LoadStateFromBytes(reloaded.Machine(), saved).problem;
      EXPECT_EQ(EncodeState(reloaded.Machine()), saved);
    }
  }
  RecordProperty("keystrokes", static_cast<int>(keys));
  std::printf("property test: %ld keystrokes\n", keys);
}

// Results that once kept more than ten digits.
TEST(TenDigitResults, EveryStoredNumberIsRounded) {
  struct Case {
    const char* keys;
    double x;
  };
  const Case cases[] = {
      // ISG: a step of 46 leaves room for eight decimals of the fraction.
      {".1234567891 STO 1 f 6 1 RCL 1", 46.12345679},
      // STO + into an element, and a matrix plus a number.
      {"1 ENTER f SIN SQRT 1 STO 0 STO 1 .1234567891 STO SQRT 100 STO + SQRT RCL SQRT",
       100.1234568},
      {"1 ENTER f SIN SQRT 1 STO 0 STO 1 .1234567891 STO SQRT RCL CHS SQRT 100 + RCL SQRT",
       100.1234568},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    BatchSession session;
    ASSERT_TRUE(session.Keys(c.keys));
    EXPECT_EQ(session.Machine().X.re, c.x);
  }
}

}  // namespace
}  // namespace quillix::testing
