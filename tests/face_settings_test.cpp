// The settings of the special keystrokes, changed by the session's verbs
// without touching the stack, LAST X or a number being keyed; and the stack
// as the panel shows it.
#include <gtest/gtest.h>

#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"

namespace quillix {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in StackLine's own
// namespace and outside the unnamed one below. With it a failed comparison prints label and text.
void PrintTo(const StackLine& l, std::ostream* os) {
  *os << "{\"" << l.label << "\", \"" << l.text << "\"}";
}

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() { s.StartWithoutFile(); }
  void Keys(std::string_view keys) { ASSERT_TRUE(b.Keys(keys)) << keys; }
  // Everything of the stack, as batch JSON writes it.
  std::string Stack() {
    // Cuts from the key up to the next closing brace, so settings held elsewhere in the JSON may
    // change without counting as a difference. If the key were missing, substr would throw instead
    // of letting two empty strings compare equal.
    const std::string json = MachineJson(b.Machine(), std::nullopt);
    const std::size_t at = json.find("\"stack\"");
    return json.substr(at, json.find('}', at) - at);
  }
  // Declared before s, which is bound to the session inside it; members are initialised in this
  // order.
  BatchSession b;
  Session& s = b.SessionOf();
};

TEST_F(SettingsTest, EachSettingLeavesTheStackAndLastXAlone) {
  // Leaves T = 7, Z = 1, Y = 2 and LAST X = 4, with 9 still being keyed.
  Keys("3 ENTER 4 + 1 ENTER 2 ENTER 9");
  const std::string stack = Stack();
  const std::function<void()> changes[] = {
      [&] { s.SetDecimalComma(true); },
      [&] { s.SetDecimalComma(false); },
      [&] { s.SetStackWindow(true); },
      [&] { s.SetStackWindow(false); },
      [&] { s.SetBrightness(20); },
      [&] { s.SetBrightness(-30); },
      [&] { s.TurnFace(); },
      [&] {
        s.SetDisplayColours({1, 2, 3, 4, 5});
      },
      [&] { s.ResetCalculator(false); },
  };
  for (const auto& change : changes) {
    change();
    EXPECT_EQ(Stack(), stack);
  }
  // The 9 being keyed goes on being keyed.
  Keys("8 +");
  // The 8 joined the 9 to make 98. Had a change ended the entry, 8 would have begun a new number.
  EXPECT_EQ(b.Machine().X.re, 2.0 + 98.0);
}

TEST_F(SettingsTest, TheKeystrokeSequenceDoesNotSoDiffer) {
  // 15 RCL g . leaves 15 in X and pushes the stack; the verb does not.
  Keys("3 ENTER 4");
  s.SetDecimalComma(true);
  EXPECT_EQ(DisplayLine(b.Machine()), "4");
  Keys("ENTER");
  EXPECT_EQ(DisplayLine(b.Machine()), "4,0000");
  EXPECT_EQ(b.Machine().Y.re, 4.0);
  // Z is 3 as after plain keying; the keystrokes would have left a 15 on the stack.
  EXPECT_EQ(b.Machine().Z.re, 3.0);
  EXPECT_TRUE(s.Settings().decimalComma);
}

TEST_F(SettingsTest, SettingsAreSeenAndTakenBack) {
  s.SetBrightness(27);
  s.SetStackWindow(true);
  FaceSettings now = s.Settings();
  // 27 goes down to the step of 20, where rounding to the nearest ten would give 30.
  EXPECT_EQ(now.brightness, 20);
  EXPECT_TRUE(now.stackWindow);
  EXPECT_EQ(b.Machine().Mode.StackWindowShown, 1);
  // The window is taken back first, then the brightness.
  s.Undo();
  s.Undo();
  now = s.Settings();
  EXPECT_EQ(now.brightness, 0);
  EXPECT_FALSE(now.stackWindow);
}

TEST_F(SettingsTest, TurningGoesThroughTheThreePortraits) {
  ASSERT_TRUE(s.Settings().canTurn);
  s.TurnFace();
  EXPECT_EQ(s.Layout(), 2);
  EXPECT_EQ(b.Machine().Mode.LayoutIndex, 2);
  s.TurnFace();
  s.TurnFace();
  EXPECT_EQ(s.Layout(), 0);
}

TEST_F(SettingsTest, ResetOnlyWhenConfirmed) {
  Keys("5 STO 1");
  s.ResetCalculator(false);
  EXPECT_EQ(b.Machine().Registers[1].re, 5.0);
  s.ResetCalculator(true);
  EXPECT_EQ(b.Machine().Registers[1].re, 0.0);
  EXPECT_EQ(DisplayLine(b.Machine()), "PR ERROR");
  // A reset is a step: it can be taken back.
  s.Undo();
  EXPECT_EQ(b.Machine().Registers[1].re, 5.0);
}

TEST(StackView, LevelsLabelledWithComplexAndMatrices) {
  BatchSession b;
  Session& s = b.SessionOf();
  s.StartWithoutFile();
  // Sizing the matrix leaves 3 and 2 on the stack, which 7 ENTER lifts to Z and T. X shows "1.5"
  // without padding because it is still being keyed.
  ASSERT_TRUE(b.Keys("2 ENTER 3 f SIN SQRT 7 ENTER 1.5"));
  std::vector<StackLine> lines = s.StackLines();
  EXPECT_EQ(
      lines,
      (std::vector<StackLine>{
          {"X", "1.5"}, {"Y", "7.0000"}, {"Z", "3.0000"}, {"T", "2.0000"}, {"LAST X", "0.0000"}}));
  ASSERT_TRUE(b.Keys("+"));
  EXPECT_EQ(s.StackLines()[4], (StackLine{"LAST X", "1.5000"}));
  // Matrix A is recalled first and lifted by the 3. f TAN then joins Y = 3 and X = -4 into one
  // complex number, and A drops back to Y.
  ASSERT_TRUE(b.Keys("RCL CHS SQRT 3 ENTER 4 CHS f TAN"));
  lines = s.StackLines();
  EXPECT_EQ(lines[0].text, "3.0000 − 4.0000i");
  EXPECT_EQ(lines[1].text, "A 2×3");
}

TEST(StackView, RegistersAndAMatrixAreAClickAway) {
  BatchSession b;
  Session& s = b.SessionOf();
  s.StartWithoutFile();
  // A 2x2 matrix A holding 1 2 / 3 4.5, filled in USER mode; R.3 = 7.
  ASSERT_TRUE(b.Keys("7 STO . 3 2 ENTER f SIN SQRT f CHS 1 f RCL"));
  ASSERT_TRUE(b.Keys("1 STO SQRT 2 STO SQRT 3 STO SQRT 4.5 STO SQRT f RCL"));
  const std::vector<StackLine> registers = s.RegisterLines();
  ASSERT_EQ(registers.size(), 21u);
  // R.3 comes after the ten registers R0 to R9, at 10 + 3 = 13, and RI closes the list at 20.
  EXPECT_EQ(registers[13], (StackLine{"R.3", "7.0000"}));
  EXPECT_EQ(registers[20].label, "RI");
  EXPECT_EQ(s.MatrixCells(0),
            (std::vector<std::vector<std::string>>{{"1.0000", "2.0000"}, {"3.0000", "4.5000"}}));
  EXPECT_TRUE(s.MatrixCells(1).empty());
  s.CopyMatrix(0);
  // Cells are parted by tabs and rows end in a newline, with numbers unpadded: 1, not 1.0000.
  EXPECT_EQ(b.Platform().ClipboardText(), "1\t2\n3\t4.5\n");
  // The first four keys switch to the decimal comma and leave 15 in X. The back arrow clears it,
  // so 2.5 takes its place and 4.5 and 3 end up in Z and T.
  ASSERT_TRUE(b.Keys("15 RCL g . <- 2.5 ENTER"));
  s.CopyStack();
  EXPECT_EQ(b.Platform().ClipboardText(), "X\t2,5\nY\t2,5\nZ\t4,5\nT\t3\nLAST X\t0\n");
}

}  // namespace
}  // namespace quillix
