// Opening the memory window from the keyboard and that no key acts while a
// window screen is up (which keys open it in which layout:
// information_screens_test.cpp).
#include "core/screens.h"

#include "calculator_fixture.h"

namespace quillix::testing {
namespace {

class ScreensTest : public CalculatorTest {};

TEST_F(ScreensTest, TheMemoryKeyOpensTheWindowAndKeysWaitForTheFace) {
  Keys("7 ENTER MEM");
  EXPECT_EQ(M().Work.ScreenState, kMemoryScreen);
  Keys("5 + MEM");  // no key is heard while a screen is up
  EXPECT_EQ(M().X.re, 7.0);
  EXPECT_EQ(M().Work.ScreenState, kMemoryScreen);
  ShowKeystrokesPage(M());
  EXPECT_EQ(M().Work.ScreenState, kKeystrokesScreen);
  ShowCalculator(M());
  EXPECT_EQ(M().Work.ScreenState, kCalculatorScreen);
  Keys("5 +");
  EXPECT_EQ(M().X.re, 12.0);
  ToggleMemoryWindow(M());
  ToggleMemoryWindow(M());
  EXPECT_EQ(M().Work.ScreenState, kCalculatorScreen);
}

}  // namespace
}  // namespace quillix::testing
