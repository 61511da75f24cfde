// Undo and redo of key presses: each press that changed the machine is one
// step, a whole run one step, nothing while a run goes on.
#include <gtest/gtest.h>

#include "core/state_lock.h"
#include "keys/machine.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

class UndoTest : public ::testing::Test {
 protected:
  UndoTest() { b.SessionOf().StartWithoutFile(); }
  void Keys(std::string_view keys) { ASSERT_TRUE(b.Keys(keys)) << keys; }
  std::string Display() { return DisplayLine(b.Machine()); }
  BatchSession b;
  Session& s = b.SessionOf();
};

TEST_F(UndoTest, TakesBackTheLastKeyAndRedoesIt) {
  Keys("2 ENTER 3 + UNDO");
  EXPECT_EQ(Display(), "3");  // the 3 being keyed, as before +
  EXPECT_EQ(b.Machine().Y.re, 2.0);
  Keys("REDO");
  EXPECT_EQ(Display(), "5.0000");
  EXPECT_EQ(b.Machine().X.re, 5.0);
}

TEST_F(UndoTest, ThreeStepsBackFromTwenty) {
  Keys("2 ENTER 3 + 4 * UNDO UNDO UNDO");
  EXPECT_EQ(Display(), "3");
  EXPECT_EQ(b.Machine().Y.re, 2.0);
  // Going on from there forgets what could be redone.
  Keys("*");
  EXPECT_EQ(Display(), "6.0000");
  EXPECT_FALSE(s.CanRedo());
}

TEST_F(UndoTest, AKeyThatChangedNothingIsNoStep) {
  // With 5 in every level, the second and third R-DOWN change nothing: four
  // steps back from the end is the 5 just keyed (with them counted it would
  // be the stack after the second ENTER).
  Keys("5 ENTER ENTER ENTER RDN RDN RDN UNDO UNDO UNDO UNDO");
  EXPECT_EQ(Display(), "5");
  // The press that only removes a message is a step of its own.
  Keys("1 ENTER 0 / 5 UNDO");
  EXPECT_EQ(Display(), "ERROR 0");
  Keys("UNDO");
  EXPECT_EQ(Display(), "0");
}

TEST_F(UndoTest, TakesBackAStoreAndASetting) {
  Keys("7 STO 1 9 STO 1 UNDO UNDO");
  EXPECT_EQ(b.Machine().Registers[1].re, 7.0);
  Keys("f 7 2 UNDO UNDO");
  EXPECT_EQ(b.Machine().Mode.DisplayDigits, 4);
}

TEST_F(UndoTest, TwoHundredStepsBackAndNoMore) {
  // Each "1 +" is two steps; 150 of them count up to 150.
  for (int i = 0; i < 150; ++i) Keys("1 +");
  EXPECT_EQ(Display(), "150.0000");
  for (std::size_t i = 0; i < UndoHistory::kSteps; ++i) {
    ASSERT_TRUE(s.CanUndo()) << i;
    Keys("UNDO");
  }
  EXPECT_EQ(Display(), "50.0000");
  EXPECT_FALSE(s.CanUndo());
}

TEST_F(UndoTest, AProgramRunIsOneStep) {
  // LBL A: 1 + 2 + 3 + ; then 10 GSB A and back.
  Keys("g R/S f SST SQRT 1 + 2 + 3 + g GSB g R/S 10 GSB SQRT");
  EXPECT_EQ(Display(), "16.0000");
  Keys("UNDO");
  EXPECT_EQ(Display(), "10");
  Keys("REDO");
  EXPECT_EQ(Display(), "16.0000");
}

TEST_F(UndoTest, NothingIsTakenBackWhileARunGoesOn) {
  // LBL A: GTO A, an endless loop, started and left running.
  Keys("g R/S f SST SQRT GTO SQRT g R/S 5 ENTER");
  s.PressCell(KeyCellId{8, 2});  // GSB
  s.Release(PressSource::Pen);
  s.PressCell(KeyCellId{9, 0});  // A
  s.Release(PressSource::Pen);
  {
    const auto lock = s.Lock();
    ASSERT_TRUE(IsBusy(b.Machine()));
  }
  s.Undo();
  {
    const auto lock = s.Lock();
    EXPECT_TRUE(IsBusy(b.Machine()));
  }
  EXPECT_FALSE(s.CanUndo());
  s.Stop();
}

TEST(UndoSaving, AStepTakenBackIsSavedAsAnyChange) {
  testing::TemporaryDirectory directory;
  const std::filesystem::path state = directory / "state";
  {
    BatchSession b;
    b.SessionOf().Start(state);
    ASSERT_TRUE(b.Keys("7 STO 1 9 STO 1"));
    std::string error;
    ASSERT_TRUE(b.SessionOf().Save(error)) << error;
    ASSERT_TRUE(b.Keys("UNDO UNDO"));  // R1 is 7 again
    ASSERT_TRUE(b.SessionOf().SaveIfChanged(error)) << error;
  }
  BatchSession again;
  again.SessionOf().Start(state);
  EXPECT_EQ(again.Machine().Registers[1].re, 7.0);
}

TEST_F(UndoTest, CtrlZAndCtrlShiftZ) {
  Keys("2 ENTER 3 +");
  s.KeyDown(PcKey{"z", true}, 1);
  s.KeyUp(1);
  EXPECT_EQ(Display(), "3");
  s.KeyDown(PcKey{"z", true, true}, 1);
  s.KeyUp(1);
  EXPECT_EQ(Display(), "5.0000");
}

}  // namespace
}  // namespace quillix
