// SOLVE runs its function on the worker thread; these tests also run under
// ThreadSanitizer.
#include "program/solve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calculator_fixture.h"

namespace quillix::testing {
namespace {

class SolveTest : public CalculatorTest {
 protected:
  // Records `steps` as the function at label A and leaves program mode.
  // Main program at B: 1 ENTER 2 SOLVE A, then 7 runs only after a root.
  void ProgramWithSolveStep(const char* function) {
    session = std::make_unique<BatchSession>();
    Keys("g R/S f SST SQRT");
    Keys(function);
    Keys("g GSB f SST EXP 1 ENTER 2 f / SQRT 7 g GSB g R/S");
  }
  void Function(std::string_view steps) {
    session = std::make_unique<BatchSession>();
    Keys("g R/S f SST SQRT");
    Keys(steps);
    Keys("g GSB g R/S GTO CHS 0 0 0");
  }
};

constexpr const char* kSquareMinusTwo = "g SQRT 2 -";
constexpr const char* kSquarePlusOne = "g SQRT 1 +";

TEST_F(SolveTest, FindsTheRootOfASquareMinusTwo) {
  Function(kSquareMinusTwo);
  Keys("1 ENTER 2 f / SQRT");
  EXPECT_EQ(M().X.re, 1.414213562);
  // In ten-digit arithmetic x² − 2 is −1E−9 at 1.414213562 and 2E−9 at the
  // next number up: no argument makes it vanish.
  EXPECT_EQ(M().Z.re, -1e-9);
  EXPECT_FALSE(M().Work.SolveActive);
  EXPECT_TRUE(M().Evaluation.solve.RootFound);
  EXPECT_EQ(Display(), "1.4142");
}

TEST_F(SolveTest, NoRootEndsInError8) {
  Function(kSquarePlusOne);
  Keys("1 ENTER 2 f / SQRT");
  EXPECT_EQ(Display(), "ERROR 8");
  EXPECT_EQ(M().Z.re, 1.0);
  EXPECT_LT(std::fabs(M().X.re), 1e-9);  // the minimum of |f|
  EXPECT_FALSE(M().Work.SolveActive);
}

TEST_F(SolveTest, EqualEstimatesAreSeparated) {
  // Each function is zero at exactly the second estimate SOLVE makes up.
  Function("4 . 9 5 -");
  Keys("5 ENTER f / SQRT");
  EXPECT_EQ(M().X.re, 4.95);
  Function("EEX CHS 7 -");
  Keys("0 ENTER f / SQRT");
  EXPECT_EQ(M().X.re, 1e-7);
}

TEST_F(SolveTest, ARootAtTheFirstEstimateEndsAtOnce) {
  Function("3 -");
  Keys("7 ENTER 3 f / SQRT");
  EXPECT_EQ(M().X.re, 3.0);
  EXPECT_EQ(M().Y.re, 7.0);
  EXPECT_EQ(M().Z.re, 0.0);
}

TEST_F(SolveTest, MissingLabelAndDescriptorsStartNothing) {
  Function(kSquareMinusTwo);
  Keys("1 ENTER 2 f / 1");
  EXPECT_EQ(Display(), "ERROR 4");
  Keys("g <- RCL CHS SQRT f / SQRT");
  EXPECT_EQ(Display(), "ERROR 1");
  EXPECT_FALSE(M().Work.SolveActive);
}

TEST_F(SolveTest, ASolveStepGoesOnAfterARootAndSkipsWithout) {
  ProgramWithSolveStep(kSquareMinusTwo);
  Keys("GSB EXP");
  EXPECT_EQ(M().X.re, 7.0);
  EXPECT_EQ(M().Y.re, 1.414213562);
  ProgramWithSolveStep(kSquarePlusOne);
  Keys("GSB EXP");
  EXPECT_NE(M().Mode.EntryState, kMessageShown);  // "ERROR 8" did not stop it
  EXPECT_NE(M().X.re, 7.0);
  EXPECT_EQ(M().Z.re, 1.0);
  EXPECT_EQ(M().Mode.CurrentLine, 0);
}

TEST_F(SolveTest, SolveInsideItsOwnFunctionIsError7) {
  Function("f / SQRT");
  Keys("1 ENTER 2 f / SQRT");
  EXPECT_EQ(Display(), "ERROR 7");
}

TEST_F(SolveTest, AStoppedSearchResumesWithRunStop) {
  Function(kSquareMinusTwo);
  M().Work.StepBudget = 7;  // stops inside an evaluation, as a tap would
  Keys("1 ENTER 2 f / SQRT");
  EXPECT_TRUE(M().Work.SolveActive);
  M().Work.StepBudget = -1;
  Keys("R/S");
  EXPECT_FALSE(M().Work.SolveActive);
  EXPECT_EQ(M().X.re, 1.414213562);
}

TEST_F(SolveTest, AnEditedProgramRunsInsteadOfResuming) {
  Function(kSquareMinusTwo);
  M().Work.StepBudget = 7;
  Keys("1 ENTER 2 f / SQRT");
  ASSERT_TRUE(M().Work.SolveActive);
  M().Work.StepBudget = -1;
  Keys("g R/S 5 g R/S R/S");
  EXPECT_FALSE(M().Work.SolveActive);
  EXPECT_NE(M().X.re, 1.414213562);
}

TEST(SolveConvergence, ToleranceGrowsWithTheMagnitude) {
  EXPECT_TRUE(Converged(1.0, 1.0 + 1e-11));
  EXPECT_FALSE(Converged(1.0, 1.0 + 1e-9));
  EXPECT_TRUE(Converged(1e6, 1e6 + 1e-5));
  EXPECT_FALSE(Converged(1e6, 1e6 + 1e-4));
}

}  // namespace
}  // namespace quillix::testing
