/*
 * Keys step sequences into program mode and checks what lands in program memory: the step code,
 * the listing line on the display, the line pointer and the step count. Most tests start with
 * Program, which replaces the session the fixture's helpers act on, enters program mode and then
 * types. Later Keys calls in a test carry on from that state, so their order matters. A property
 * test at the end uses its own sessions and taps random cells, then decodes and re-encodes each
 * stored step.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "calculator_fixture.h"
#include "core/keytable.h"
#include "core/listing.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/step_code.h"

namespace quillix::testing {
namespace {

class ProgramEntryTest : public CalculatorTest {
 protected:
  // A fresh calculator in program mode.
  void Program(std::string_view keys) {
    session = std::make_unique<BatchSession>();
    Keys("g R/S");
    Keys(keys);
  }
  std::vector<std::int32_t>& Steps() { return M().Program.steps; }
};

struct Recorded {
  const char* keys;
  const char* listing;
  // Ten thousands hold the shift (1 for f, 2 for g), the hundreds the key, and the last two digits
  // the prefix, plus 50 after a dot. STO 5 is 1204, so STO . 5 is 1254.
  std::int32_t code;
};

TEST_F(ProgramEntryTest, RecordsOneStepPerCompletedSequence) {
  const Recorded cases[] = {
      {"f SST SQRT", "001:    f  LBL  A", 10932},
      {"STO . 5", "001:    STO  .5", 1254},
      {"f SQRT", "001:    GSB  A", 10931},
      {"STO g +", "001:    g  Cy,x", 23002},
      {"STO g -", "001:      −", 2000},
      {"g - .", "001:      .", 3200},
      {"7", "001:      7", 300},
      {"g SQRT", "001:    g  x²", 20902},
      {"f 4 . 1", "001:    f  x><  .1", 2368},
      {"f 6 TAN", "001:    f  ISG  I", 11527},
      {"g 6 TAN", "001:    g  F?  I", 11528},
      {"f GTO SIN", "001:    f  HYP  SIN", 1717},
      {"g GTO COS", "001:    g  HYP\u00AD\u00B9  COS", 1619},
      {"f CHS 1", "001:    f  MATRIX  1", 2321},
      {"ENTER", "001:      ENTER", 2400},
      {"f ENTER", "001:    f  RAN#", 12401},
      {"STO f ENTER", "001:    STO  RAN#", 12404},
      {"RCL S+", "001:    RCL  Σ+", 3103},
      {"STO / 3", "001:    STO ÷  3", 2136},
      {"f * 1/X", "001:    f  INTGRL  E", 10544},
      {"RCL f SIN SQRT", "001:    RCL DIM  A", 10924},
      {"EEX", "001:      EEX", 1400},
      {"STO 5 6", "002:      6", 1100},
  };
  for (const Recorded& c : cases) {
    SCOPED_TRACE(c.keys);
    Program(c.keys);
    EXPECT_EQ(Display(), c.listing);
    ASSERT_FALSE(Steps().empty());
    EXPECT_EQ(Steps().back(), c.code);
    EXPECT_EQ(M().Mode.PrefixState, 0);
  }
}

// With USER on, STO B is 10842 instead of 10804, while STO 5 stays 1204. Switching USER records no
// step itself.
TEST_F(ProgramEntryTest, UserModeMarksMatrixStoresAndRecalls) {
  Program("f RCL STO EXP RCL COS STO 5");
  EXPECT_EQ(Steps(), (std::vector<std::int32_t>{10842, 11643, 1204}));
  Keys("g SST g SST");
  EXPECT_EQ(Display(), "001:u   STO  B");
  Keys("f RCL STO EXP");  // USER off again
  EXPECT_EQ(Steps()[1], 10804);
}

// Near neighbours may differ: STO g + records 23002, but RCL g + records nothing.
TEST_F(ProgramEntryTest, KeysThatRecordNothing) {
  const char* cases[] = {"RCL g +", "RCL g -", "STO STO", "g g",   "f f",      "GTO f",
                         "PHI",     "f PHI",   "MEM",     "f 4 f", "RCL f CHS"};
  for (const char* keys : cases) {
    SCOPED_TRACE(keys);
    Program(keys);
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(Display(), "000:");
  }
}

TEST_F(ProgramEntryTest, GotoLineMovesWithoutRecording) {
  Program("1 2 3 4 5 6 7 8 GTO CHS 0 0 7");
  EXPECT_EQ(Steps().size(), 8u);
  EXPECT_EQ(M().Mode.CurrentLine, 7);
  EXPECT_EQ(Display(), "007:      7");
  Keys("GTO CHS 9 9 9");
  EXPECT_EQ(Display(), "ERROR 4");
  EXPECT_EQ(M().Mode.CurrentLine, 7);
  Keys("5");  // only clears the message
  EXPECT_EQ(Display(), "007:      7");
  EXPECT_EQ(Steps().size(), 8u);
}

TEST_F(ProgramEntryTest, StepAndBackStepWrap) {
  Program("1 2 SST");
  EXPECT_EQ(Display(), "000:");
  Keys("g SST");
  EXPECT_EQ(Display(), "002:      2");
  Keys("g SST g SST");
  EXPECT_EQ(Display(), "000:");
}

TEST_F(ProgramEntryTest, BackArrowDeletesOrCancels) {
  Program("1 2 STO <-");
  EXPECT_EQ(Steps().size(), 2u);
  EXPECT_EQ(M().Mode.PrefixState, 0);
  Keys("<-");
  EXPECT_EQ(Display(), "001:      1");
  Keys("<- <-");
  EXPECT_TRUE(Steps().empty());
  EXPECT_EQ(Display(), "000:");
}

TEST_F(ProgramEntryTest, ClearProgramEmptiesMemory) {
  Program("1 2 3 f RDN");
  EXPECT_TRUE(Steps().empty());
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  EXPECT_EQ(Display(), "000:");
}

TEST_F(ProgramEntryTest, LeavingProgramModeShowsXAndKeepsThePointer) {
  // Typed without Program, so that X holds 42 before program mode begins; the later 1 and 2 become
  // steps and leave X alone.
  Keys("4 2 g R/S");
  EXPECT_TRUE(M().Work.ProgramMode);
  EXPECT_FALSE(M().Program.ProgramEdited);
  Keys("1 2 g R/S");
  EXPECT_FALSE(M().Work.ProgramMode);
  EXPECT_EQ(Display(), "42.0000");
  EXPECT_EQ(M().Mode.CurrentLine, 2);
  EXPECT_TRUE(M().Program.ProgramEdited);
}

TEST_F(ProgramEntryTest, ExitCancelsAPrefixOrLeavesAtLineZero) {
  Program("1 2 STO ON");
  EXPECT_FALSE(session->Platform().ExitRequested());
  EXPECT_EQ(M().Mode.PrefixState, 0);
  Keys("ON");
  EXPECT_TRUE(session->Platform().ExitRequested());
  EXPECT_FALSE(M().Work.ProgramMode);
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  EXPECT_EQ(Steps().size(), 2u);
}

TEST_F(ProgramEntryTest, AFullMemoryRefusesTheNextStep) {
  Program("");
  for (int i = 0; i < kMaxSteps; ++i) AppendStep(M(), 300);
  // Puts the pointer on the last line, so the refused key can be seen to move neither it nor the
  // count.
  GoToLine(M(), kMaxSteps);
  Keys("5");
  EXPECT_EQ(Display(), "ERROR 4");
  EXPECT_EQ(M().Mode.StepCount, kMaxSteps);
  EXPECT_EQ(M().Mode.CurrentLine, kMaxSteps);
}

// Whatever is tapped in program mode, every stored code names a real key,
// label and prefix, and decodes back to itself.
TEST(ProgramEntryProperty, RandomTapsStoreOnlyValidSteps) {
  std::mt19937 random(4242);
  std::uniform_int_distribution<int> column(0, kKeyColumns - 1);
  std::uniform_int_distribution<int> row(0, kKeyRows - 1);
  for (int sequence = 0; sequence < 100; ++sequence) {
    BatchSession session;
    ASSERT_TRUE(session.Keys("g R/S"));
    for (int tap = 0; tap < 200; ++tap) {
      const int c = column(random), r = row(random);
      // ON with no prefix waiting would ask to exit and end the run early.
      if (KeyCellId{c, r} == kOnCell) continue;
      session.Tap(c, r);
    }
    const MachineState& m = session.Machine();
    ASSERT_EQ(static_cast<int>(m.Program.steps.size()), m.Mode.StepCount);
    ASSERT_LE(m.Mode.CurrentLine, m.Mode.StepCount);
    for (std::int32_t code : m.Program.steps) {
      const DecodedStep s = DecodeStep(code);
      ASSERT_LT(s.prefix, kPrefixStates) << code;
      // Checked before ListedLabel, which is then given only cells that exist; a failed ASSERT
      // ends the test at once.
      ASSERT_TRUE(IsValidCell(s.column, s.row)) << code;
      ASSERT_LE(s.shift, 2) << code;
      ASSERT_FALSE(ListedLabel({s.column, s.row}, s.shift).empty()) << code;
      ASSERT_EQ(EncodeStep(s.prefix, s.column, s.row, s.shift, s.dot), code);
    }
  }
}

}  // namespace
}  // namespace quillix::testing
