#include "shell/keyboard_map.h"

#include <set>
#include <string>

#include "calculator_fixture.h"
#include "core/entry.h"
#include "core/keytable.h"
#include "core/prefix.h"
#include "keys/program_listing.h"
#include "pc_chords.h"
#include "shell/desktop_clipboard.h"

namespace quillix::testing {
namespace {

using KeyboardMapTest = CalculatorTest;

TEST_F(KeyboardMapTest, EveryFaceKeyHasAChordThatPressesIt) {
  std::set<std::pair<int, int>> reached;
  for (const KeyboardBinding& binding : KeyboardBindings()) {
    std::string storage;
    const KeyAction action = ActionOf(PcKeyOfChord(binding.chord, storage), M());
    ASSERT_TRUE(action.cell) << binding.chord;
    EXPECT_EQ(*action.cell, CellOf(binding.key)) << binding.chord;
    reached.insert({action.cell->column, action.cell->row});
  }
  for (int column = 0; column < 10; ++column) {
    for (int row = 0; row < kKeyRows; ++row) {
      if (KeyCellId{column, row} == kEnterLowerCell) continue;  // the same key as ENTER
      EXPECT_TRUE(reached.count({column, row})) << "no chord for cell " << column << "," << row;
    }
  }
}

TEST(KeyboardMap, NoChordMeansTwoThings) {
  std::set<std::string_view> chords;
  for (const KeyboardBinding& b : KeyboardBindings()) {
    EXPECT_TRUE(chords.insert(b.chord).second) << b.chord;
  }
  for (const CommandBinding& b : CommandBindings()) {
    EXPECT_TRUE(chords.insert(b.chord).second) << b.chord;
  }
}

TEST_F(KeyboardMapTest, KeysTypeASum) {
  // 1.5 ENTER 2 + typed on the keyboard, with a stray Shift on the letters.
  for (const char* name : {"1", ".", "5", "Enter", "2", "+"}) {
    const KeyAction action = ActionOf(PcKey{name, false, true}, M());
    ASSERT_TRUE(action.cell) << name;
    session->Tap(action.cell->column, action.cell->row);
  }
  EXPECT_EQ(Display(), "3.5000");
}

TEST_F(KeyboardMapTest, EscapeOnlyEverCancels) {
  const PcKey escape{"Escape"};
  EXPECT_FALSE(ActionOf(escape, M()).cell);  // nothing to cancel: ON would end the calculator
  Keys("f");
  EXPECT_EQ(ActionOf(escape, M()).cell, kOnCell);
  Keys("ON");
  EXPECT_EQ(M().Mode.PrefixState, 0);
  EXPECT_FALSE(session->Platform().ExitRequested());
  Keys("0 1/X");  // ERROR 0
  EXPECT_EQ(ActionOf(escape, M()).cell, kOnCell);
}

TEST_F(KeyboardMapTest, CommandsNeedCtrl) {
  EXPECT_EQ(ActionOf(PcKey{"c", true}, M()).command, WindowCommand::Copy);
  EXPECT_EQ(ActionOf(PcKey{"c"}, M()).cell, (KeyCellId{4, 0}));  // CHS
  EXPECT_EQ(ActionOf(PcKey{"=", true}, M()).command, WindowCommand::ZoomIn);
  EXPECT_EQ(ActionOf(PcKey{"F1"}, M()).command, WindowCommand::Help);
  EXPECT_FALSE(ActionOf(PcKey{"u"}, M()).cell);
  EXPECT_FALSE(ActionOf(PcKey{"u", true}, M()).command);
}

TEST_F(KeyboardMapTest, CopyAndPasteGoThroughTheClipboardKeys) {
  Keys("12.5");
  CopyToDesktop(M());
  EXPECT_EQ(session->Platform().ClipboardText(), "12.5");
  EXPECT_EQ(M().X.re, 12.5);  // the entry ended, as STO g <- ends it

  session->Platform().SetClipboardText("-3.25e2");
  Keys("STO");  // a pending prefix gives way
  PasteFromDesktop(M());
  EXPECT_NE(M().Mode.PrefixState, kPrefixSto);
  TerminateEntry(M());  // the pasted number is keyed as if typed
  EXPECT_EQ(M().X.re, -325.0);
  EXPECT_EQ(M().Y.re, 12.5);
  EXPECT_EQ(M().Registers[0].re, 0.0);
}

TEST_F(KeyboardMapTest, ClipboardKeysWaitWhileAMessageIsShown) {
  Keys("0 1/X");
  session->Platform().SetClipboardText("7");
  PasteFromDesktop(M());
  CopyToDesktop(M());
  EXPECT_EQ(M().Mode.EntryState, kMessageShown);
  EXPECT_EQ(session->Platform().ClipboardText(), "7");
  EXPECT_EQ(M().X.re, 0.0);
}

// Ctrl+Shift+C and Ctrl+Shift+V are the program's; Shift on another Ctrl
// chord is the one the key's character needs (Ctrl++ on many keyboards).
TEST_F(KeyboardMapTest, ShiftMakesTheProgramChords) {
  EXPECT_EQ(ActionOf(PcKey{"c", true, true}, M()).command, WindowCommand::CopyProgram);
  EXPECT_EQ(ActionOf(PcKey{"v", true, true}, M()).command, WindowCommand::PasteProgram);
  EXPECT_EQ(ActionOf(PcKey{"=", true, true}, M()).command, WindowCommand::ZoomIn);
  EXPECT_EQ(ActionOf(PcKey{"q", true, true}, M()).command, WindowCommand::Quit);
}

TEST_F(KeyboardMapTest, TheProgramGoesToTheClipboardAndComesBackInProgramMode) {
  Keys("g R/S f SST SQRT 1 STO + 1 g GSB g R/S");
  const std::string listing = ProgramListing(M());
  const std::vector<std::int32_t> program = M().Program.steps;
  Keys("5");
  CopyProgramToDesktop(M());  // in run mode too, with a number being keyed
  EXPECT_EQ(session->Platform().ClipboardText(), listing);

  // Pasted after line 002 of the same program: its four lines come in
  // between, as if keyed there, and the last of them is current.
  Keys("g R/S GTO CHS 002");
  PasteProgramFromDesktop(M());
  EXPECT_EQ(M().Mode.StepCount, 8);
  EXPECT_EQ(M().Mode.CurrentLine, 6);
  EXPECT_EQ(Display(), "006:    g  RTN");
  const std::vector<std::int32_t>& steps = M().Program.steps;
  EXPECT_EQ(std::vector<std::int32_t>(steps.begin() + 2, steps.begin() + 6), program);
  EXPECT_EQ(std::vector<std::int32_t>(steps.begin(), steps.begin() + 2),
            std::vector<std::int32_t>(program.begin(), program.begin() + 2));
}

TEST_F(KeyboardMapTest, AListingThatCannotBeReadLeavesTheProgram) {
  Keys("g R/S f SST SQRT 1");
  const std::vector<std::int32_t> before = M().Program.steps;
  const struct {
    std::string text;
    const char* shows;
  } cases[] = {
      {"f LBL A\nno such key\n", "PR ERROR"},
      {std::string(998, '1'), "ERROR 4"},  // 998 lines of 1 beside two: no room
      // Steps before a NUL are not pasted as if the text ended there.
      {std::string("2\n3\0004\n", 6), "PR ERROR"},
      // Megabytes are no listing, even when all they hold is blank lines.
      {"5" + std::string(2 << 20, '\n'), "PR ERROR"},
      {"", "PR ERROR"},
      {"# comments alone\n", "PR ERROR"},
      {"GTO CHS 0 0 1 5", "PR ERROR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    session->Platform().SetClipboardText(c.text);
    PasteProgramFromDesktop(M());
    EXPECT_EQ(Display(), c.shows);
    EXPECT_EQ(M().Program.steps, before);
    Keys("g");  // the next key only clears the message
  }
  // Outside program mode nothing is pasted.
  Keys("g R/S");
  session->Platform().SetClipboardText("1\n");
  PasteProgramFromDesktop(M());
  EXPECT_EQ(M().Program.steps, before);
}

}  // namespace
}  // namespace quillix::testing
