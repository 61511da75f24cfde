/*
 * Checks the labels and handlers stored for key cells, and what pressing and releasing a cell does
 * to the machine. The table tests read the cells directly and need no calculator. The
 * CalculatorTest ones build up a state with Keys, then send key-down and key-up separately, so
 * that what shows while a key is held can be told from what its release does.
 */
#include "core/keytable.h"

#include "calculator_fixture.h"
#include "keys/dispatch.h"
#include "keys/key_handlers.h"

namespace quillix::testing {
namespace {

TEST(KeyTable, LabelsAreStoredExactly) {
  const struct {
    int column, row;
    const char* primary;
    const char* f;
    const char* g;
  } cells[] = {
      {0, 0, "÷", "Solve", "x≤y"},
      {1, 2, "3", "\u2212\u203A RAD", "\u2212\u203A DEG"},
      {5, 1, "TAN", "I", "TAN\u00AD\u00B9"},
      {8, 1, "GTO", "HYP", "HYP\u00AD\u00B9"},
      {5, 3, "USER", "RCL", "MEM"},
      {9, 0, "√x", "A", "x²"},
      {2, 3, ".", "ŷ,r", "s"},
      {5, 0, "1/x", "E", "Δ%"},
      {9, 3, "", "", ""},
      {10, 2, "", "", ""},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(::testing::Message() << c.column << "," << c.row);
    const KeyLabels& k = LabelsAt({c.column, c.row});
    EXPECT_EQ(k.listed[kPrimaryLabel], c.primary);
    EXPECT_EQ(k.listed[kFLabel], c.f);
    EXPECT_EQ(k.listed[kGLabel], c.g);
  }
}

TEST(KeyTable, TheTwoEnterCellsAreIdentical) {
  const KeyHandlers& a = HandlersAt({4, 2});
  const KeyHandlers& b = HandlersAt({4, 3});
  EXPECT_EQ(a.RunHandler, b.RunHandler);
  EXPECT_EQ(a.KeyDownHandler, b.KeyDownHandler);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ListedLabel({4, 2}, i), ListedLabel({4, 3}, i));
}

TEST(KeyTable, LabelDigitReadsThePrimaryLabel) {
  // Entry d is the column and row of digit d: 7 is at 3, 0.
  const int cells[10][2] = {{3, 3}, {3, 2}, {2, 2}, {1, 2}, {3, 1},
                            {2, 1}, {1, 1}, {3, 0}, {2, 0}, {1, 0}};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(LabelDigit({cells[d][0], cells[d][1]}), d);
}

TEST_F(CalculatorTest, ReleaseWithoutAHitCellDoesNothing) {
  Keys("4");
  // Columns -1 and 11 hit no key; a release that replayed the last real key would show 44.
  OnKeyPress(M(), -1, 0);
  OnKeyRelease(M());
  OnKeyPress(M(), 11, 0);
  OnKeyRelease(M());
  EXPECT_EQ(Display(), "4");
}

TEST_F(CalculatorTest, EitherEnterCellEnters) {
  Keys("6 @4,3 2 +");
  EXPECT_EQ(M().X.re, 8.0);
}

TEST_F(CalculatorTest, KeyDownHandlersDoNotRunInProgramMode) {
  Keys("1 ENTER 2 f TAN f");
  // Set directly, since keying g R/S would replace the pending f.
  M().Work.ProgramMode = true;
  OnKeyPress(M(), 6, 1);  // COS: in complex mode f would peek at the imaginary part
  EXPECT_EQ(M().Mode.PrefixState, 1);
  M().Work.ProgramMode = false;
  OnKeyPress(M(), 6, 1);
  EXPECT_EQ(Display(), "2.0000");
}

TEST_F(CalculatorTest, ImaginaryPeekWhileFCosIsHeld) {
  Keys("1 ENTER 2 f TAN f");  // 1 + 2i
  session->Press(6, 1);
  EXPECT_EQ(Display(), "2.0000");
  // The release brings back the real part and clears the prefix; the imaginary part is only shown,
  // not moved.
  session->Release();
  EXPECT_EQ(Display(), "1.0000");
  EXPECT_EQ(M().Mode.PrefixState, 0);
  EXPECT_EQ(M().X.im, 2.0);
}

TEST_F(CalculatorTest, FCosOutsideComplexModeIsError3) {
  Keys("f COS");
  EXPECT_EQ(Display(), "ERROR 3");
}

}  // namespace
}  // namespace quillix::testing
