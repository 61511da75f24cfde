/*
 * Calls the program memory functions directly on the machine, without going through the keys, to
 * pin down how they move the pointer and change the steps. They share the step vector, StepCount
 * and CurrentLine, where 0 is the empty line ahead of step 1, and pass state on through DotFlag
 * and JumpTarget. Inserting takes two parts: the caller moves CurrentLine on, then InsertStep
 * stores at that line.
 */
#include "core/program_memory.h"

#include <gtest/gtest.h>

#include "calculator_fixture.h"
#include "core/step_code.h"

namespace quillix::testing {
namespace {

class ProgramMemoryTest : public CalculatorTest {
 protected:
  // Keys `count` digit steps into program memory through InsertStep.
  void InsertDigits(int count) {
    for (int i = 0; i < count; ++i) {
      M().Mode.CurrentLine += 1;
      ASSERT_TRUE(InsertStep(M(), 0, 3, 0, 0));
    }
  }
};

TEST(StepCodeTest, EncodesAndDecodesTheKnownSteps) {
  struct Case {
    int prefix, column, row, shift, dot;
    std::int32_t code;
  };
  // The last row is 20000 + 3000 + 900 + 50 + 44 = 23994: even at these sizes the fields do not
  // run into each other, which is what lets DecodeStep split the sum.
  const Case cases[] = {
      {32, 9, 0, 1, 0, 10932},  // LBL A
      {10, 2, 1, 0, 1, 1260},   // GTO .5
      {2, 9, 0, 2, 0, 20902},   // g x²
      {0, 3, 0, 0, 0, 300},     // 7
      {44, 9, 3, 2, 1, 23994},  // the largest fields together
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeStep(c.prefix, c.column, c.row, c.shift, c.dot), c.code);
    const DecodedStep s = DecodeStep(c.code);
    EXPECT_EQ(s.prefix, c.prefix);
    EXPECT_EQ(s.column, c.column);
    EXPECT_EQ(s.row, c.row);
    EXPECT_EQ(s.shift, c.shift);
    EXPECT_EQ(s.dot, c.dot);
  }
  EXPECT_EQ(LetterLabelCode(0), 10932);
  EXPECT_EQ(DigitLabelCode(5, 1), EncodeStep(32, 2, 1, 0, 1));
}

TEST_F(ProgramMemoryTest, InsertsAfterThePointerAndTakesTheDot) {
  InsertDigits(2);
  GoToLine(M(), 1);
  // Stands for a pending dot: InsertStep adds 50 for it, making 1204 into 1254, and clears the
  // flag so the next step does not inherit it.
  M().Work.DotFlag = 1;
  M().Mode.CurrentLine += 1;
  ASSERT_TRUE(InsertStep(M(), 4, 2, 1, 0));
  EXPECT_EQ(M().Program.steps, (std::vector<std::int32_t>{300, 1254, 300}));
  EXPECT_EQ(M().Mode.CurrentLine, 2);
  EXPECT_EQ(M().Work.DotFlag, 0);
  EXPECT_TRUE(M().Program.ProgramEdited);
}

TEST_F(ProgramMemoryTest, TheThousandthStepIsRefused) {
  InsertDigits(kMaxSteps);
  // The pointer is already one too far when the insert is refused, so InsertStep has to take it
  // back.
  M().Mode.CurrentLine += 1;
  EXPECT_FALSE(InsertStep(M(), 0, 3, 0, 0));
  EXPECT_EQ(M().Mode.StepCount, kMaxSteps);
  EXPECT_EQ(M().Mode.CurrentLine, kMaxSteps);
  EXPECT_EQ(Display(), "ERROR 4");
}

TEST_F(ProgramMemoryTest, DeleteMovesUpAndIgnoresLineZero) {
  DeleteCurrentStep(M());
  EXPECT_EQ(M().Mode.StepCount, 0);
  InsertDigits(1);
  M().Program.ProgramEdited = false;
  DeleteCurrentStep(M());
  EXPECT_EQ(M().Mode.StepCount, 0);
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  EXPECT_TRUE(M().Program.ProgramEdited);
}

TEST_F(ProgramMemoryTest, StepsWrapThroughLineZero) {
  StepForward(M());
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  StepBackward(M());
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  InsertDigits(3);
  StepForward(M());
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  StepBackward(M());
  EXPECT_EQ(M().Mode.CurrentLine, 3);
}

TEST_F(ProgramMemoryTest, ReadingAStepSetsTheDotFlag) {
  AppendStep(M(), DigitLabelCode(5, 1));
  const DecodedStep s = StepForward(M());
  EXPECT_EQ(s.prefix, 32);
  EXPECT_EQ(M().Work.DotFlag, 1);
  StepForward(M());
  EXPECT_EQ(M().Work.DotFlag, 0);  // line 000
}

TEST_F(ProgramMemoryTest, LabelSearchGoesDownFromThePointer) {
  const std::int32_t label = DigitLabelCode(1, 0);
  for (int line = 1; line <= 25; ++line) AppendStep(M(), line == 5 || line == 20 ? label : 300);
  GoToLine(M(), 10);
  ASSERT_TRUE(FindStep(M(), label));
  EXPECT_EQ(M().Mode.CurrentLine, 20);
  EXPECT_EQ(M().Work.JumpTarget, 20);
  ASSERT_TRUE(FindStep(M(), label));
  EXPECT_EQ(M().Mode.CurrentLine, 5);
  M().Work.JumpTarget = -1;
  EXPECT_FALSE(FindStep(M(), DigitLabelCode(2, 0)));
  EXPECT_EQ(M().Mode.CurrentLine, 5);
  EXPECT_EQ(M().Work.JumpTarget, -1);
}

TEST_F(ProgramMemoryTest, TheCurrentLineIsExaminedLast) {
  AppendStep(M(), 300);
  AppendStep(M(), LetterLabelCode(0));
  AppendStep(M(), 300);
  GoToLine(M(), 2);
  EXPECT_EQ(FindStepLine(M(), LetterLabelCode(0)), 2);
}

// A JumpTarget of -1 means no branch was taken, so the pointer moves on, and from the last line to
// 0; with a target set, the pointer is left where it stands.
TEST_F(ProgramMemoryTest, AdvanceFollowsOnlyStepsThatDidNotBranch) {
  InsertDigits(2);
  GoToLine(M(), 1);
  M().Work.JumpTarget = -1;
  AdvanceAfterStep(M());
  EXPECT_EQ(M().Mode.CurrentLine, 2);
  AdvanceAfterStep(M());
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  M().Work.JumpTarget = 2;
  AdvanceAfterStep(M());
  EXPECT_EQ(M().Mode.CurrentLine, 0);
}

}  // namespace
}  // namespace quillix::testing
