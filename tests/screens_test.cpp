// Opening the memory window from the keyboard: which keys open it in which
// layout, and that no key acts while a window screen is up.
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

TEST_F(ScreensTest, GRclOpensTheWindowOnlyWhereTheFaceHasNoMemoryKey) {
  const struct {
    int layout;
    int screen;
    int prefix;
  } cases[] = {{0, kCalculatorScreen, 3},
               {1, kMemoryScreen, 0},
               {2, kMemoryScreen, 0},
               {3, kMemoryScreen, 0},
               {4, kCalculatorScreen, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    session = std::make_unique<BatchSession>();
    M().Work.LayoutType = c.layout;
    Keys("g RCL");
    EXPECT_EQ(M().Work.ScreenState, c.screen);
    EXPECT_EQ(M().Mode.PrefixState, c.prefix);  // where g RCL is RCL, RCL waits
  }
}

}  // namespace
}  // namespace quillix::testing
