// Programs run on the worker thread; these tests also run under
// ThreadSanitizer.
#include <cmath>

#include <gtest/gtest.h>

#include "calculator_fixture.h"
#include "core/keytable.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state_validation.h"
#include "core/step_code.h"
#include "program/flow_control.h"

namespace quillix::testing {
namespace {

// Gives each test a freshly recorded program and short ways to read the current program line and
// the session clock. A test records with Program(), then presses keys and reads the machine once
// the run has ended.
class ExecutionTest : public CalculatorTest {
 protected:
  // Records `steps` on a fresh calculator and leaves program mode at 000.
  void Program(std::string_view steps) {
    // A new session drops the stack, registers, flags and clock of the last program, so one test
    // can call this repeatedly and Now() starts from 0 each time.
    session = std::make_unique<BatchSession>();
    Keys("g R/S f RDN");
    Keys(steps);
    Keys("g R/S GTO CHS 0 0 0");
  }
  int Line() { return M().Mode.CurrentLine; }
  std::int64_t Now() { return session->Platform().NowMilliseconds(); }
};

TEST_F(ExecutionTest, RunFromLineZeroStartsAtOneAndStopsAtZero) {
  Program("g SQRT 1 +");
  Keys("5 R/S");
  EXPECT_EQ(M().X.re, 26.0);
  EXPECT_EQ(Line(), 0);
  EXPECT_EQ(Display(), "26.0000");
  EXPECT_FALSE(M().Work.ProgramRunning);
}

TEST_F(ExecutionTest, DigitStepsBuildOneNumber) {
  Program("1 2 . 5 ENTER 3");
  Keys("R/S");
  EXPECT_EQ(M().Y.re, 12.5);
  EXPECT_EQ(M().X.re, 3.0);
}

// The label stands between ENTER and 3, so it must leave the stack lift disabled. Had it enabled
// the lift, 3 would have pushed the copy and Y would be 5 after the sum, not 0.
TEST_F(ExecutionTest, ALabelStepChangesNothing) {
  Program("5 ENTER f SST 1 3 +");
  Keys("R/S");
  EXPECT_EQ(M().X.re, 8.0);  // 3 replaced the copy ENTER left in X
  EXPECT_EQ(M().Y.re, 0.0);
}

TEST_F(ExecutionTest, RunStopStepStopsOnTheNextLineAndRunStopGoesOn) {
  Program("1 R/S 2 +");
  Keys("R/S");
  EXPECT_EQ(Line(), 3);
  EXPECT_EQ(Display(), "1.0000");
  Keys("R/S");
  EXPECT_EQ(M().X.re, 3.0);
  EXPECT_EQ(Line(), 0);
}

// The program loops forever, so only the second tap can end it. X still being 0 shows that this
// tap was not also taken as a 7.
TEST_F(ExecutionTest, ATapStopsTheRunAndDoesNothingElse) {
  Program("f SST 1 GTO 1");
  session->Tap(9, 2);  // R/S, without waiting for the run
  session->Tap(DigitCell(7).column, DigitCell(7).row);
  session->WaitForWorker();
  EXPECT_FALSE(M().Work.ProgramRunning);
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(Display(), "0.0000");
  EXPECT_GE(Line(), 1);  // stopped inside the loop
}

// Y holding 1 and X holding 2 show that the steps after the pause ran; the session clock has
// advanced by 1000 ms.
TEST_F(ExecutionTest, APauseShowsXForASecondAndGoesOn) {
  Program("1 f R/S 2");
  Keys("R/S");
  EXPECT_EQ(M().Y.re, 1.0);
  EXPECT_EQ(M().X.re, 2.0);
  EXPECT_EQ(Now(), 1000);
}

TEST_F(ExecutionTest, APauseAsTheLastStepDoesNotPause) {
  Program("1 f R/S");
  Keys("R/S");
  EXPECT_FALSE(M().Work.PausePending);
  EXPECT_EQ(Now(), 0);
  EXPECT_EQ(Display(), "1.0000");
}

TEST_F(ExecutionTest, ATapDuringAPauseCancelsIt) {
  Program("1 f R/S 2");
  // Keys() would carry the run through the pause to its end, as in the tests above. A bare tap and
  // a wait for the worker return while the pause is still pending.
  session->Tap(9, 2);
  session->WaitForWorker();
  ASSERT_TRUE(M().Work.PausePending);
  session->Tap(DigitCell(7).column, DigitCell(7).row);
  EXPECT_FALSE(M().Work.PausePending);
  EXPECT_EQ(Display(), "1.0000");  // 7 was not typed
  EXPECT_EQ(Line(), 3);
}

// g GSB is the return step. With nothing to return to it ends the run, so the 2 after it never
// reaches X.
TEST_F(ExecutionTest, ReturnWithAnEmptyStackEndsAtLineZero) {
  Program("1 g GSB 2");
  Keys("R/S");
  EXPECT_EQ(M().X.re, 1.0);
  EXPECT_EQ(Line(), 0);
}

TEST_F(ExecutionTest, SubroutinesReturnToTheLineAfterTheCall) {
  Program("GSB SQRT 3 + g GSB f SST SQRT 4 0 g GSB");
  Keys("R/S");
  EXPECT_EQ(M().X.re, 43.0);
  EXPECT_EQ(Line(), 0);
  EXPECT_EQ(M().Mode.ReturnStackDepth, 0);
}

TEST_F(ExecutionTest, AnEighthNestedCallFailsOnTheCall) {
  Program("f SST 1 GSB 1");
  Keys("R/S");
  EXPECT_EQ(Display(), "ERROR 5");
  EXPECT_EQ(Line(), 2);
  EXPECT_EQ(M().Mode.ReturnStackDepth, 7);
}

TEST_F(ExecutionTest, AMissingLabelUndoesThePush) {
  Program("GSB 9");
  Keys("R/S");
  EXPECT_EQ(Display(), "ERROR 4");
  EXPECT_EQ(M().Mode.ReturnStackDepth, 0);
  EXPECT_EQ(Line(), 1);
}

TEST_F(ExecutionTest, GsbFromTheKeyboardEmptiesTheReturnStackAndRunStopKeepsIt) {
  Program("1 2 3 f SST 2 g GSB");
  M().Mode.ReturnStackDepth = 1;
  M().Mode.ReturnStackLines[0] = 2;
  Keys("GTO 2 R/S");  // the RTN goes back to line 2 and the run goes on
  EXPECT_EQ(M().X.re, 23.0);
  EXPECT_EQ(M().Mode.ReturnStackDepth, 0);
  M().Mode.ReturnStackDepth = 3;
  Keys("GSB 2");  // the RTN finds an empty stack and ends the run
  EXPECT_EQ(M().Mode.ReturnStackDepth, 0);
  EXPECT_EQ(Line(), 0);
  EXPECT_EQ(M().X.re, 23.0);
}

TEST_F(ExecutionTest, TestsMoveThePointerOneOrTwoLines) {
  struct Case {
    const char* keys;
    int line;
  };
  const Case cases[] = {
      {"0 g *", 2},           {"1 g *", 3},           {"1 ENTER 2 g /", 3}, {"2 ENTER 1 g /", 2},
      {"3 ENTER g - 5", 2},   {"3 ENTER 4 g - 5", 3}, {"0 g - 0", 3},       {"1 CHS g - 2", 2},
      {"4 ENTER 3 g - 7", 3}, {"3 ENTER 4 g - 7", 2}, {"5 g 4 8 g 6 8", 2}, {"g 6 8", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Recording anew for each case also clears the flags. The last case needs this, because the
    // case before it sets flag 8.
    Program("1 2 3 4 5");
    Keys("GTO CHS 0 0 1");
    Keys(c.keys);
    EXPECT_EQ(Line(), c.line);
  }
}

TEST_F(ExecutionTest, TestsWrapPastTheLastLine) {
  Program("1 2 3");
  Keys("GTO CHS 0 0 2 1 g *");
  EXPECT_EQ(Line(), 0);
  Keys("GTO CHS 0 0 3 0 g *");
  EXPECT_EQ(Line(), 0);
}

// STO TAN fills the index register and g 6 TAN tests the flag it numbers. 12 numbers no flag, a
// matrix is no number at all, and 5 finds the flag that g 4 5 has just set.
TEST_F(ExecutionTest, FlagTestThroughTheIndexRegister) {
  Program("1 2 3");
  Keys("1 2 STO TAN g 6 TAN");
  EXPECT_EQ(Display(), "ERROR 6");
  Program("1 2 3");
  Keys("RCL CHS SQRT STO TAN g 6 TAN");
  EXPECT_EQ(Display(), "ERROR 1");
  Program("1 2 3");
  Keys("5 STO TAN g 4 5 GTO CHS 0 0 1 g 6 TAN");
  EXPECT_EQ(Line(), 2);
}

TEST(LoopControlTest, CountsAndSkipsByTheControlNumber) {
  struct Case {
    double v;
    bool increment;
    double value;
    bool skip;
  };
  const Case cases[] = {
      {0.00502, true, 2.00502, false},
      {4.005, true, 5.005, false},
      {5.005, true, 6.005, true},
      {1.00001, false, 0.00001, true},
      {-3.00501, false, -4.00501, true},
      {10.00503, false, 7.00503, false},
      // Whole counts: no test value (0), a step of one; zero comes out +0.
      {2, true, 3, true},
      {2, false, 1, false},
      {1, false, 0, true},
      {0, false, -1, true},
      {-0.0, false, -1, true},
      {-1, true, 0, false},
      {-2, true, -1, false},
      {9999999998, true, 9999999999, true},
      {9999999999, true, 1e10, true},
      {-9999999999, false, -1e10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    const LoopControl r = IncrementOrDecrement(c.v, c.increment);
    EXPECT_DOUBLE_EQ(r.value, c.value);
    EXPECT_EQ(r.skip, c.skip);
    EXPECT_FALSE(r.value == 0.0 && std::signbit(r.value));
  }
}

// g STO takes the whole part, so the limit in the decimals is not summed. After the fifth pass R0
// becomes 6.005; 6 is above 5, so GTO 1 is skipped and the run ends with 1 + 2 + 3 + 4 + 5 = 15.
TEST_F(ExecutionTest, LoopsOnRegistersRunTheirCount) {
  // R0 counts 1 to 5 while R1 sums the counts.
  Program("f SST 1 RCL 0 g STO STO + 1 f 6 0 GTO 1");
  Keys("1.005 STO 0 0 STO 1 R/S");
  EXPECT_EQ(M().Registers[1].re, 15.0);
  EXPECT_EQ(M().Registers[0].re, 6.005);
}

TEST_F(ExecutionTest, LoopErrors) {
  Program("1");
  Keys("7 0 STO TAN f 6 COS");
  EXPECT_EQ(Display(), "ERROR 3");
  Program("1");
  Keys("6 6 STO TAN f 6 COS");  // (i) names RI itself: 66 counts up to 67
  EXPECT_EQ(M().Registers[kRegisterI].re, 67.0);
  Program("1");
  Keys("RCL CHS SQRT STO 3 f 6 3");
  EXPECT_EQ(Display(), "ERROR 1");
}

// R0 and R1 choose the row and column, here 1 and 1 of a 2 × 2 matrix. With R0 at 3 the row is
// outside the matrix and the loop step fails.
TEST_F(ExecutionTest, LoopsOnMatrixElements) {
  Program("1 2 3");
  Keys("2 ENTER f SIN SQRT 1 STO 0 STO 1 .00502 STO SQRT f 6 SQRT");
  EXPECT_EQ(M().Matrices[0].elements[0], 2.00502);
  EXPECT_EQ(Line(), 1);  // 2 is not above 5: no skip
  Keys("3 STO 0 f 5 SQRT");
  EXPECT_EQ(Display(), "ERROR 3");
}

TEST_F(ExecutionTest, AUserStoreOfTheLastElementSkipsTheNextStep) {
  // A 2 × 1 matrix filled by a loop that the wrap of R0 and R1 ends.
  session = std::make_unique<BatchSession>();
  Keys("2 ENTER 1 f SIN SQRT 1 STO 0 STO 1 f RCL");
  // The second f RCL turns user mode off before the run, so moving R0 and R1 on must come from the
  // recorded store step. The first store moves to row 2; the second wraps to row 1 and skips GTO
  // 1, which ends the loop.
  Keys("g R/S f SST 1 5 STO SQRT GTO 1 g R/S f RCL GTO CHS 0 0 0 R/S");
  EXPECT_EQ(M().Matrices[0].elements[0], 5.0);
  EXPECT_EQ(M().Matrices[0].elements[1], 5.0);
  EXPECT_EQ(Line(), 0);
  EXPECT_EQ(M().Registers[0].re, 1.0);
}

TEST_F(ExecutionTest, GotoIndexedReachesLinesAndLabels) {
  Program("1 2 3 4 5 6 7 8 9 1 2 3 4 f SST 7");
  Keys("1 2 CHS STO TAN GTO TAN");
  EXPECT_EQ(Line(), 12);
  Keys("7 STO TAN GTO TAN");
  EXPECT_EQ(Line(), 14);
  Keys("2 5 STO TAN GTO TAN");
  EXPECT_EQ(Display(), "ERROR 4");
  EXPECT_EQ(Line(), 14);
}

TEST_F(ExecutionTest, SingleStepRunsOneLineAndBackStepOnlyMoves) {
  Program("1 ENTER 2 +");
  Keys("SST");
  EXPECT_EQ(Display(), "1");
  EXPECT_EQ(Line(), 2);
  Keys("SST SST SST");
  EXPECT_EQ(M().X.re, 3.0);
  EXPECT_EQ(Line(), 0);
  // Stepping back from 0 wraps to the last line. X stays 3, so the + found there is not run again.
  Keys("g SST");
  EXPECT_EQ(Line(), 4);
  EXPECT_EQ(Display(), "3.0000");
}

// A pause reached by single steps does not pause; a run started later from
// the keyboard is no single step, and its pauses pause and go on.
TEST_F(ExecutionTest, ARunFromTheKeyboardAfterASingleStepPausesAndGoesOn) {
  // Each start must drop the single-step state that the SST before it leaves behind; otherwise the
  // pause would be passed over and the clock would stay at 0.
  const char* starts[] = {"GSB 10^X", "GTO 10^X R/S", "f 10^X"};
  for (const char* start : starts) {
    SCOPED_TRACE(start);
    Program("f SST 10^X 1 f R/S 2 g GSB");
    Keys("GTO 10^X SST");
    Keys(start);
    EXPECT_EQ(Display(), "2.0000");
    EXPECT_EQ(M().Y.re, 1.0);
    EXPECT_EQ(Line(), 0);
    EXPECT_EQ(Now(), 1000);
  }
}

TEST_F(ExecutionTest, SingleStepShowsTheLineWhileHeld) {
  Program("1 2 +");
  session->Press(9, 1);
  EXPECT_EQ(Display(), "001:      1");
  session->Release();
  EXPECT_EQ(Display(), "1");
}

// Every code a state file can hold (each field in its range), alone in
// program memory, run by R/S and by SST from the keyboard: none may crash,
// run without end or leave a machine its state file would not load. SST run
// as a step once executed itself again until the stack overflowed.
TEST(EveryStepCode, RunsAndSingleStepsWithoutCrashOrHang) {
  int codes = 0;
  for (int shift = 0; shift <= kGLabel; ++shift) {
    for (int row = 0; row < kKeyRows; ++row) {
      for (int column = 0; column < 10; ++column) {
        for (int prefix = 0; prefix < kPrefixStates; ++prefix) {
          for (int dot = 0; dot <= 1; ++dot) {
            const std::int32_t code = EncodeStep(prefix, column, row, shift, dot);
            for (const char* key : {"R/S", "SST"}) {
              BatchSession session;
              MachineState& m = session.Machine();
              m.Program.steps = {code};
              StepsChanged(m.Program);
              m.Mode.StepCount = 1;
              ASSERT_EQ(MachineFault(m), "") << code;
              m.Work.StepBudget = 100;  // a run that loops stops, as a tap would stop it
              ASSERT_TRUE(session.Keys(key)) << code << " " << key;
              EXPECT_FALSE(m.Work.ProgramRunning) << code << " " << key;
              EXPECT_EQ(MachineFault(m), "") << code << " " << key;
            }
            ++codes;
          }
        }
      }
    }
  }
  EXPECT_EQ(codes, 10800);
}

}  // namespace
}  // namespace quillix::testing
