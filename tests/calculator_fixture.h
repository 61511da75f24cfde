#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/state.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"

namespace quillix::testing {

// A calculator fresh from its defaults, driven by batch keystroke sequences.
class CalculatorTest : public ::testing::Test {
 protected:
  std::unique_ptr<BatchSession> session = std::make_unique<BatchSession>();

  MachineState& M() { return session->Machine(); }
  void Keys(std::string_view sequence) {
    ASSERT_TRUE(session->Keys(sequence)) << "bad key sequence: " << sequence;
  }
  std::string Display() { return DisplayLine(M()); }
  // Keys a sequence on a fresh calculator and returns the display.
  std::string DisplayAfter(std::string_view sequence) {
    session = std::make_unique<BatchSession>();
    EXPECT_TRUE(session->Keys(sequence)) << sequence;
    return Display();
  }
  bool Flag(int n) { return FlagSet(M(), n); }
};

}  // namespace quillix::testing
