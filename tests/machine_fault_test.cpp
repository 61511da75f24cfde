// The one soundness check that the property test, the random-key test and
// the key fuzzer share: it passes a fresh machine and names each kind of
// damage.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/state_validation.h"
#include "shell/batch/batch_mode.h"

namespace quillix::testing {
namespace {

// One way to break a machine. `apply` edits the state in place, and `named` needs to match only a
// fragment of the text that MachineFault returns, so the rest of that wording may change.
struct Damage {
  const char* name;
  std::function<void(MachineState&)> apply;
  const char* named;  // a part of the fault's description
};

// Each row makes one edit. elevenDigitsKeyed is 12 characters long with its point, shorter than
// longEntry's 13, and it is the eleven digits that must be reported. stepsNotCounted adds a step
// without updating any count.
const Damage kDamages[] = {
    {"elevenDigits", [](MachineState& m) { m.X.re = 1.23456789012; }, "stack level X"},
    {"notFinite", [](MachineState& m) { m.Registers[3].im = NAN; }, "register 3"},
    {"prefixOutOfTable", [](MachineState& m) { m.Mode.PrefixState = 45; }, "PrefixState"},
    {"stepsNotCounted", [](MachineState& m) { m.Program.steps.push_back(0); }, "step count"},
    {"longDisplayText", [](MachineState& m) { m.Display.Text.assign(41, '8'); }, "display text"},
    {"longExponent", [](MachineState& m) { m.Display.ExponentText = "-100"; }, "exponent"},
    {"longEntry", [](MachineState& m) { m.Display.EntryText.assign(13, '1'); }, "number keyed"},
    {"elevenDigitsKeyed", [](MachineState& m) { m.Display.EntryText = "1.2345678901"; },
     "more than ten digits"},
    {"digitCount", [](MachineState& m) { m.Work.DigitCount = 11; }, "DigitCount"},
    {"dotFlag", [](MachineState& m) { m.Work.DotFlag = 2; }, "DotFlag"},
};

class MachineFaultTest : public ::testing::TestWithParam<Damage> {};

TEST_P(MachineFaultTest, NamesTheDamage) {
  BatchSession session;
  ASSERT_TRUE(session.Keys("1 2 ENTER 3 +"));
  // The empty string means no fault. Without this check a machine that was already broken could
  // pass for one broken by `apply`.
  ASSERT_EQ(MachineFault(session.Machine()), "");
  GetParam().apply(session.Machine());
  EXPECT_NE(MachineFault(session.Machine()).find(GetParam().named), std::string::npos)
      << MachineFault(session.Machine());
}

INSTANTIATE_TEST_SUITE_P(Damages, MachineFaultTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillix::testing
