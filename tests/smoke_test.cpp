/*
 * Runs keystrokes through the calculator fixture and checks the display and registers for a fresh
 * start and one addition.
 */
#include "calculator_fixture.h"

namespace quillix::testing {
namespace {

TEST_F(CalculatorTest, FreshStartShowsZeroInFixFour) {
  EXPECT_EQ(Display(), "0.0000");
}

TEST_F(CalculatorTest, AddsTwoNumbers) {
  Keys("2 ENTER 3 +");
  EXPECT_EQ(Display(), "5.0000");
  EXPECT_EQ(M().X.re, 5.0);
  EXPECT_EQ(M().LastX.re, 3.0);
}

}  // namespace
}  // namespace quillix::testing
