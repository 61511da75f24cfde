// Every key seen through every table that names it: its labels, its spoken
// name, its typed name and PC chord, where it stands on the portrait face,
// whether it previews, and what pressing it computes in run mode and in
// program mode. A row of any key table swapped with another's fails here.

#include <string>
#include <string_view>

#include "calculator_fixture.h"
#include "core/key.h"
#include "core/key_labels.h"
#include "core/prefix.h"
#include "core/screens.h"
#include "keys/key_handlers.h"
#include "keys/key_names.h"
#include "keys/keys.h"
#include "pc_chords.h"
#include "shell/accessibility.h"
#include "shell/face/default_skin.h"
#include "shell/face/key_at_point.h"
#include "shell/face/layout.h"
#include "shell/keyboard_map.h"

namespace quillix::testing {
namespace {

// One key's expected facts, filled in by position: most fields are string views, so two values
// swapped in a row still compile and only a failing test shows it. Display, y and prefix describe
// the machine after a press in run mode, programLine the display after a press in program mode.
struct KeyCase {
  Key key;
  // Differs from the printed label for some keys: RCL is listed as USER, and ON is listed with an
  // empty label.
  std::string_view listed;   // the primary label a step lists
  std::string_view printed;  // the primary label on the face
  std::string_view spoken;
  std::string_view typed;  // the batch-mode name
  std::string_view chord;  // the PC key
  // Counted from zero at the top left, and not a cell id: ENTER stands at 2, 4 here but is cell 4,
  // 2.
  Point portrait;          // column and row in the portrait arrangement
  bool previews;           // has a key-down action
  // After T=5 Z=7 Y=2 and 3 keyed into X, the key pressed in run mode:
  std::string_view display;
  // Y tells how the stack moved: 7 when Z dropped into it (divide leaves 2 / 3 = 0.6667 in X), 3
  // when X went up (ENTER, x<>y), 2 when Y was left alone.
  double y;
  int prefix;
  // The key pressed first thing in program mode: the line shown.
  std::string_view programLine;
};

// Digits, the point, CHS and EEX go on with the 3 still being keyed, giving 39, 3., -3 and 3 00;
// functions work on it as a finished number, as in 2^3 = 8.0000 or the tangent of 3 degrees,
// 0.0524. A program line starting 001 means that the key was recorded, a bare 000 that it was not,
// as for the prefix keys and SST. ON is the odd one: it shows a number, not a program line.
constexpr KeyCase kCases[] = {
    {Key::Divide,
     "÷",
     "÷",
     "divide",
     "/",
     "/",
     {6, 2},
     true,
     "0.6667",
     7,
     kNoPrefix,
     "001:      ÷"},
    {Key::Multiply,
     "×",
     "×",
     "multiply",
     "*",
     "*",
     {6, 3},
     true,
     "6.0000",
     7,
     kNoPrefix,
     "001:      ×"},
    {Key::Subtract,
     "−",
     "−",
     "subtract",
     "-",
     "-",
     {6, 4},
     true,
     "-1.0000",
     7,
     kNoPrefix,
     "001:      −"},
    {Key::Add, "+", "+", "add", "+", "+", {6, 5}, true, "5.0000", 7, kNoPrefix, "001:      +"},
    {Key::Nine, "9", "9", "9", "9", "9", {5, 2}, true, "39", 2, kNoPrefix, "001:      9"},
    {Key::Six, "6", "6", "6", "6", "6", {5, 3}, true, "36", 2, kNoPrefix, "001:      6"},
    {Key::Three, "3", "3", "3", "3", "3", {5, 4}, false, "33", 2, kNoPrefix, "001:      3"},
    {Key::SigmaPlus,
     "Σ+",
     "Σ+",
     "sigma plus",
     "S+",
     "a",
     {5, 5},
     false,
     "1.0000",
     2,
     kNoPrefix,
     "001:      Σ+"},
    {Key::Eight, "8", "8", "8", "8", "8", {4, 2}, false, "38", 2, kNoPrefix, "001:      8"},
    {Key::Five, "5", "5", "5", "5", "5", {4, 3}, true, "35", 2, kNoPrefix, "001:      5"},
    {Key::Two, "2", "2", "2", "2", "2", {4, 4}, false, "32", 2, kNoPrefix, "001:      2"},
    {Key::Point,
     ".",
     ".",
     "decimal point",
     ".",
     ".",
     {4, 5},
     false,
     "3.",
     2,
     kNoPrefix,
     "001:      ."},
    {Key::Seven, "7", "7", "7", "7", "7", {3, 2}, false, "37", 2, kNoPrefix, "001:      7"},
    {Key::Four, "4", "4", "4", "4", "4", {3, 3}, false, "34", 2, kNoPrefix, "001:      4"},
    {Key::One, "1", "1", "1", "1", "1", {3, 4}, false, "31", 2, kNoPrefix, "001:      1"},
    {Key::Zero, "0", "0", "0", "0", "0", {3, 5}, false, "30", 2, kNoPrefix, "001:      0"},
    {Key::Chs,
     "CHS",
     "CHS",
     "change sign",
     "CHS",
     "c",
     {5, 1},
     false,
     "-3",
     2,
     kNoPrefix,
     "001:      CHS"},
    {Key::Eex,
     "EEX",
     "EEX",
     "enter exponent",
     "EEX",
     "e",
     {6, 1},
     false,
     "3 00",
     2,
     kPrefixExponent,
     "001:      EEX"},
    {Key::Enter,
     "ENTER",
     "ENTER",
     "ENTER",
     "ENTER",
     "Enter",
     {2, 4},
     false,
     "3.0000",
     3,
     kNoPrefix,
     "001:      ENTER"},
    {Key::Reciprocal,
     "1/x",
     "1/x",
     "reciprocal",
     "1/X",
     "i",
     {4, 0},
     true,
     "0.3333",
     2,
     kNoPrefix,
     "001:      1/x"},
    {Key::Tan,
     "TAN",
     "TAN",
     "tangent",
     "TAN",
     "t",
     {4, 1},
     false,
     "0.0524",
     2,
     kNoPrefix,
     "001:      TAN"},
    {Key::BackArrow,
     "<-",
     "←",
     "backspace",
     "<-",
     "Backspace",
     {2, 3},
     true,
     "0.0000",
     2,
     kNoPrefix,
     "000:"},
    {Key::Rcl, "USER", "RCL", "recall", "RCL", "l", {6, 0}, false, "3", 2, kPrefixRcl, "000:"},
    {Key::Power,
     "y^x",
     "yˣ",
     "y to the x",
     "Y^X",
     "y",
     {3, 0},
     true,
     "8.0000",
     7,
     kNoPrefix,
     "001:      y^x"},
    {Key::Cos,
     "COS",
     "COS",
     "cosine",
     "COS",
     "o",
     {3, 1},
     true,
     "0.9986",
     2,
     kNoPrefix,
     "001:      COS"},
    {Key::Exchange,
     "x<>y",
     "x≷y",
     "x exchange y",
     "X<>Y",
     "v",
     {1, 3},
     false,
     "2.0000",
     3,
     kNoPrefix,
     "001:      x<>y"},
    {Key::Sto, "STO", "STO", "store", "STO", "m", {5, 0}, false, "3", 2, kPrefixSto, "000:"},
    {Key::CommonExp,
     "10^x",
     "10ˣ",
     "10 to the x",
     "10^X",
     "w",
     {2, 0},
     true,
     "1,000.0000",
     2,
     kNoPrefix,
     "001:      10^x"},
    {Key::Sin,
     "SIN",
     "SIN",
     "sine",
     "SIN",
     "s",
     {2, 1},
     false,
     "0.0523",
     2,
     kNoPrefix,
     "001:      SIN"},
    {Key::RollDown,
     "R-DOWN",
     "R↓",
     "roll down",
     "RDN",
     "d",
     {0, 3},
     false,
     "2.0000",
     7,
     kNoPrefix,
     "001:      R-DOWN"},
    {Key::G, "(g)", "g", "g", "G", "g", {1, 4}, false, "3", 2, kPrefixG, "000:"},
    {Key::Exp,
     "e^x",
     "eˣ",
     "e to the x",
     "EXP",
     "x",
     {1, 0},
     true,
     "20.0855",
     2,
     kNoPrefix,
     "001:      e^x"},
    {Key::Gto, "GTO", "GTO", "go to", "GTO", "j", {1, 1}, false, "3", 2, kPrefixGto, "000:"},
    {Key::Gsb,
     "GSB",
     "GSB",
     "go to subroutine",
     "GSB",
     "b",
     {1, 2},
     false,
     "3",
     2,
     kPrefixGsb,
     "000:"},
    {Key::F, "(f)", "f", "f", "F", "f", {0, 4}, false, "3", 2, kPrefixF, "000:"},
    {Key::Sqrt,
     "√x",
     "√x",
     "square root",
     "SQRT",
     "q",
     {0, 0},
     true,
     "1.7321",
     2,
     kNoPrefix,
     "001:      √x"},
    {Key::Sst,
     "SST",
     "SST",
     "single step",
     "SST",
     "z",
     {0, 1},
     true,
     "3.0000",
     2,
     kNoPrefix,
     "000:"},
    {Key::RunStop,
     "R/S",
     "R/S",
     "R/S",
     "R/S",
     "r",
     {0, 2},
     false,
     "3.0000",
     2,
     kNoPrefix,
     "001:      R/S"},
    {Key::On, "", "ON", "ON", "ON", "Ctrl+O", {0, 5}, false, "3", 2, kNoPrefix, "0.0000"},
    {Key::Normal,
     "",
     "Φ(x)",
     "normal distribution",
     "PHI",
     "n",
     {2, 2},
     false,
     "0.9987",
     2,
     kNoPrefix,
     "000:"},
    {Key::Memory, "", "MEM", "memory window", "MEM", "k", {1, 5}, false, "3", 2, kNoPrefix, "000:"},
};
// Counts rows only; a key listed twice in place of another gets past this and is caught by
// TheCasesAreInKeyOrder.
static_assert(std::size(kCases) == kKeyCount, "one case per key");

// GoogleTest finds this by argument-dependent lookup when it prints a case, so it has to stay in
// KeyCase's namespace; otherwise the case would be shown as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.typed;
}

// The centre of a position of the portrait face, in face units.
Point PortraitCentre(Point grid) {
  // Positions step 33 units across and 41 down from the √x key. ENTER at 2, 4 thus gives a point
  // 66 right of and 164 below the middle of √x; as √x's size is used throughout, that point falls
  // in the upper half of the taller key, not at its middle.
  const Rect r = KeyGeometry(kLayoutPortrait, CellOf(Key::Sqrt))->rect;  // position 0, 0
  return {r.x + 33 * grid.x + r.w / 2, r.y + 41 * grid.y + r.h / 2};
}

// CalculatorTest is already a test fixture, so only the parameter interface is added. Each case of
// each TEST_P gets its own fixture object.
class KeyRowsTest : public CalculatorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyRowsTest, EveryTableAgreesOnTheKey) {
  const KeyCase& c = GetParam();
  const KeyCellId cell = CellOf(c.key);
  // Some tables are asked by key and some by cell, so a wrong CellOf shows up as well.
  EXPECT_EQ(LabelsOf(c.key).listed[kPrimaryLabel], c.listed);
  EXPECT_EQ(FaceLabelsOf(cell).primary, c.printed);
  EXPECT_EQ(SpeechOf(cell).name, c.spoken);
  EXPECT_EQ(KeyCellNamed(c.typed), cell);
  // A key without a key-down action is expected to hold NoAction's address; a null handler would
  // count as a preview here.
  const bool previews = HandlersOf(c.key).KeyDownHandler != &NoAction;
  EXPECT_EQ(previews, c.previews);
  const Point centre = PortraitCentre(c.portrait);
  const std::optional<KeyHit> hit = HitTest(kLayoutPortrait, 1, centre.x, centre.y);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->cell, cell);
}

TEST_P(KeyRowsTest, ItsChordComputesWhatTheKeyDoes) {
  const KeyCase& c = GetParam();
  // Each ENTER pushes the stack up, so 5 ends in T, 7 in Z and 2 in Y. The 3 has no ENTER after it
  // and stays open for editing, which the digit and CHS rows depend on.
  Keys("5 ENTER 7 ENTER 2 ENTER 3");
  std::string storage;
  const KeyAction action = ActionOf(PcKeyOfChord(c.chord, storage), M());
  ASSERT_TRUE(action.cell) << c.chord;
  EXPECT_EQ(*action.cell, CellOf(c.key));
  // Taps the cell the chord led to, so the whole way from PC key to result is run.
  session->Tap(action.cell->column, action.cell->row);
  EXPECT_EQ(Display(), c.display);
  EXPECT_EQ(M().Y.re, c.y);
  EXPECT_EQ(M().Mode.PrefixState, c.prefix);
  // Checked both ways: MEM has to open the memory screen and the other keys must not.
  EXPECT_EQ(M().Work.ScreenState == kMemoryScreen, c.key == Key::Memory);
}

TEST_P(KeyRowsTest, InProgramModeItRecordsOrActsAsItShould) {
  const KeyCase& c = GetParam();
  Keys("G R/S");
  const KeyCellId cell = CellOf(c.key);
  session->Tap(cell.column, cell.row);
  EXPECT_EQ(Display(), c.programLine);
}

// GoogleTest takes only letters, digits and underscores in these names and wants them unique,
// which rules out typed names such as 1/X or +. ENTER, the nineteenth row, runs as key18.
std::string CaseName(const ::testing::TestParamInfo<KeyCase>& info) {
  return "key" + std::to_string(IndexOf(info.param.key));
}

INSTANTIATE_TEST_SUITE_P(EveryKey, KeyRowsTest, ::testing::ValuesIn(kCases), CaseName);

// The keys with a second chord, and the help's order of the typed names.
TEST_F(CalculatorTest, SecondChordsAndTheHelpOrder) {
  std::string storage;
  EXPECT_EQ(ActionOf(PcKeyOfChord(",", storage), M()).cell, CellOf(Key::Point));
  EXPECT_EQ(ActionOf(PcKeyOfChord("Space", storage), M()).cell, CellOf(Key::RunStop));
  // Holds 42 names for 41 keys: the typed name of each row, plus BSP next to <-.
  EXPECT_EQ(KeyNamesHelp(),
            "0 1 2 3 4 5 6 7 8 9 . + - * / ENTER CHS EEX <- BSP STO RCL GTO GSB F G SST R/S ON "
            "SIN COS TAN SQRT EXP 10^X Y^X 1/X RDN X<>Y S+ PHI MEM");
}

TEST(KeyRows, TheCasesAreInKeyOrder) {
  // With as many rows as keys, matching indexes mean that each key has exactly one row.
  for (int i = 0; i < kKeyCount; ++i) EXPECT_EQ(IndexOf(kCases[i].key), i);
}

}  // namespace
}  // namespace quillix::testing
