// The special keystrokes: RCL g and a key while X holds exactly 15, and the
// face settings they change.
#include <cstring>

#include "calculator_fixture.h"
#include "keys/settings.h"

namespace quillix::testing {
namespace {

using SpecialTest = CalculatorTest;

// Compares every byte, so a change to a field that no test names is caught too, and a field added
// later is covered without work here.
bool SameModeBlock(const ModeBlock& a, const ModeBlock& b) {
  return std::memcmp(&a, &b, sizeof(ModeBlock)) == 0;
}

// One key pressed after RCL g, the ModeBlock field it changes and that field's new value. With
// liftDisabled set, the next number keyed replaces X instead of pushing it up to Y.
struct SettingCase {
  const char* key;
  std::int32_t ModeBlock::*word;
  std::int32_t after;
  bool liftDisabled;
};

TEST_F(SpecialTest, EachKeystrokeChangesItsSetting) {
  const SettingCase cases[] = {
      {".", &ModeBlock::SeparatorSwap, 1, true},      {"+", &ModeBlock::BrightnessOffset, 10, true},
      {"-", &ModeBlock::BrightnessOffset, -10, true}, {"/", &ModeBlock::StackWindowShown, 1, false},
      {"f", &ModeBlock::LayoutIndex, 2, false},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.key);
    session = std::make_unique<BatchSession>();
    Keys("4 ENTER 15");
    // The expected block is the state before the keystroke with just the named changes, so a side
    // effect on another setting fails the comparison.
    ModeBlock expected = M().Mode;
    expected.*c.word = c.after;
    expected.EntryState = kComputed;  // the keyed 15 became X
    const int rebuilds = session->Platform().FaceRebuilds();
    Keys(std::string("RCL g ") + c.key);
    EXPECT_TRUE(SameModeBlock(M().Mode, expected));
    EXPECT_EQ(M().X.re, 15.0);
    EXPECT_EQ(M().Mode.PrefixState, 0);
    // A separator swap is not required to rebuild the face; the other settings are.
    if (c.word != &ModeBlock::SeparatorSwap) {
      EXPECT_GT(session->Platform().FaceRebuilds(), rebuilds);
    }
    Keys("7");
    EXPECT_EQ(Display(), "7");
    // Before the 7, X is 15 and Y is 4. With lift disabled the 7 overwrites the 15 and Y stays 4;
    // otherwise the 15 moves up into Y.
    EXPECT_EQ(M().Y.re, c.liftDisabled ? 4.0 : 15.0);
  }
}

TEST_F(SpecialTest, SeparatorsSwapAndSwapBack) {
  Keys("15 RCL g .");
  EXPECT_EQ(Display(), "15,0000");
  // The point key still enters the decimal mark, which is now shown as a comma, while the point
  // groups the thousands.
  Keys("1234.5");
  EXPECT_EQ(Display(), "1.234,5");
  Keys("ENTER");
  EXPECT_EQ(Display(), "1.234,5000");
  Keys("15 RCL g .");
  EXPECT_EQ(M().Mode.SeparatorSwap, 0);
  EXPECT_EQ(Display(), "15.0000");
}

TEST_F(SpecialTest, BrightnessWrapsAtThirty) {
  Keys("15");
  // A step past 30 goes to 0, not to -30; the way down mirrors this. X keeps its 15 throughout, so
  // it is keyed only once.
  const int up[] = {10, 20, 30, 0, 10};
  for (int expected : up) {
    Keys("RCL g +");
    EXPECT_EQ(M().Mode.BrightnessOffset, expected);
  }
  // The climb ended at 10, so the way down needs a fresh start from 0.
  M().Mode.BrightnessOffset = 0;
  const int down[] = {-10, -20, -30, 0, -10};
  for (int expected : down) {
    Keys("RCL g -");
    EXPECT_EQ(M().Mode.BrightnessOffset, expected);
  }
  EXPECT_EQ(M().X.re, 15.0);
}

TEST_F(SpecialTest, StackWindowTogglesButNotOnTheSquareFace) {
  Keys("15 RCL g / RCL g /");
  EXPECT_EQ(M().Mode.StackWindowShown, 0);
  Keys("RCL g /");
  EXPECT_EQ(M().Mode.StackWindowShown, 1);
  // On layout 4 the same keys must leave the window setting at the 1 just reached.
  M().Work.LayoutType = 4;
  Keys("RCL g /");
  EXPECT_EQ(M().Mode.StackWindowShown, 1);
  EXPECT_EQ(M().X.re, 15.0);
}

TEST_F(SpecialTest, RotationCyclesThePortraitLayouts) {
  const struct {
    int from;
    // The cycle is 0, 2, 3 and back to 0. Layout 1 is outside it and stays as it is.
    int to;
  } cases[] = {{0, 2}, {2, 3}, {3, 0}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    session = std::make_unique<BatchSession>();
    M().Work.LayoutType = c.from;
    M().Mode.LayoutIndex = c.from;
    Keys("15 RCL g f");
    EXPECT_EQ(M().Work.LayoutType, c.to);
    EXPECT_EQ(M().Mode.LayoutIndex, c.to);
    EXPECT_EQ(M().Mode.PrefixState, 0);
  }
}

TEST_F(SpecialTest, FOnTheSquareFaceOrWithoutFifteenIsAFreshF) {
  const struct {
    int layout;
    // The 15.5 case shows that X is compared whole and not cut to an integer first.
    const char* keys;
  } cases[] = {{4, "15 RCL g f"}, {0, "14 RCL g f"}, {2, "15.5 RCL g f"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    session = std::make_unique<BatchSession>();
    M().Work.LayoutType = c.layout;
    M().Mode.LayoutIndex = c.layout;
    Keys(c.keys);
    EXPECT_EQ(M().Mode.PrefixState, 1);
    EXPECT_EQ(M().Work.LayoutType, c.layout);
    // Completing the sequence proves that the pending prefix really is f: f 7 2 sets two fixed
    // digits.
    Keys("7 2");
    EXPECT_EQ(M().Mode.DisplayMode, kModeFix);
    EXPECT_EQ(M().Mode.DisplayDigits, 2);
  }
}

TEST_F(SpecialTest, ColourSchemeFromRegisters) {
  const struct {
    double r0;
    // The fraction is dropped before the colour is chosen, so 2.5 counts as 2 and 7.99 as 7. Codes
    // outside 1 to 7, such as 0.5, -2 and 9, give slot 0 black.
    std::int32_t colour;
  } cases[] = {{2.5, Rgb(0, 150, 0)},      {1, Rgb(200, 0, 0)},   {3.9, Rgb(0, 0, 200)},
               {4, Rgb(253, 116, 2)},      {5, Rgb(200, 0, 200)}, {6, Rgb(0, 0, 0)},
               {7.99, Rgb(128, 128, 128)}, {8, Rgb(0, 0, 0)},     {8.5, Rgb(0, 0, 0)},
               {0.5, Rgb(0, 0, 0)},        {-2, Rgb(0, 0, 0)},    {9, Rgb(0, 0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r0);
    session = std::make_unique<BatchSession>();
    // A colour that is in no scheme, so that an expected black shows the slot was written and not
    // just left alone.
    M().Mode.DisplayColours[0] = Rgb(1, 2, 3);
    M().Registers[0] = MakeNumber(c.r0);
    Keys("15 RCL g CHS");
    EXPECT_EQ(M().Mode.DisplayColours[0], c.colour);
  }
}

TEST_F(SpecialTest, ColourSchemeFillsEverySlot) {
  // R0 display text, R1 overflow text, R2 annunciators, R3 C and USER,
  // R4 stack window.
  const double codes[5] = {1, 2, 3, 4, 5};
  // Registers and slots are numbered differently: R0 to R4 fill slots 0, 3, 1, 2 and 4 in that
  // order. A different code in each register exposes any mix-up.
  for (int k = 0; k < 5; ++k) M().Registers[k] = MakeNumber(codes[k]);
  Keys("15 RCL g CHS");
  const ModeBlock& b = M().Mode;
  EXPECT_EQ(b.DisplayColours[0], Rgb(200, 0, 0));
  EXPECT_EQ(b.DisplayColours[3], Rgb(0, 150, 0));
  EXPECT_EQ(b.DisplayColours[1], Rgb(0, 0, 200));
  EXPECT_EQ(b.DisplayColours[2], Rgb(253, 116, 2));
  EXPECT_EQ(b.DisplayColours[4], Rgb(200, 0, 200));
  EXPECT_EQ(M().Mode.PrefixState, 0);

  // A matrix descriptor is not a number, so each slot falls back to its own default: black for 0,
  // red for 2 and 3, grey for 1 and 4. The reference b sees the new values.
  for (int k = 0; k < 5; ++k) M().Registers[k] = MakeDescriptor(1);
  SetColourScheme(M());
  EXPECT_EQ(b.DisplayColours[0], Rgb(0, 0, 0));
  EXPECT_EQ(b.DisplayColours[3], Rgb(200, 0, 0));
  EXPECT_EQ(b.DisplayColours[1], Rgb(128, 128, 128));
  EXPECT_EQ(b.DisplayColours[2], Rgb(200, 0, 0));
  EXPECT_EQ(b.DisplayColours[4], Rgb(128, 128, 128));
}

TEST_F(SpecialTest, ResetRestoresDefaultsAndShowsPrError) {
  // Moves registers, modes and the stack away from their defaults, as do the direct writes below;
  // otherwise a reset that did nothing could pass.
  Keys("5 STO 3 STO . 2 f 7 2 g 4 1 g 9 RCL CHS SQRT f EEX EXP");
  M().Mode.BrightnessOffset = 20;
  M().Mode.SeparatorSwap = 1;
  M().Mode.StackWindowShown = 1;
  M().Mode.DisplayColours[0] = Rgb(0, 150, 0);
  M().Mode.UserMode = 1;
  M().Matrices[1].rows = 2;
  M().Work.LayoutType = 3;
  M().Mode.LayoutIndex = 3;
  const int rebuilds = session->Platform().FaceRebuilds();
  Keys("15 RCL g ON");
  EXPECT_EQ(Display(), "PR ERROR");
  EXPECT_EQ(M().Mode.EntryState, kMessageShown);
  EXPECT_GT(session->Platform().FaceRebuilds(), rebuilds);
  EXPECT_EQ(M().Work.LayoutType, 3);  // the face in use stays
  // The whole block must equal a newly built one apart from the message state. LayoutIndex is
  // therefore reset as well, although Work.LayoutType keeps the 3 checked above.
  ModeBlock defaults;
  defaults.EntryState = kMessageShown;
  EXPECT_TRUE(SameModeBlock(M().Mode, defaults));
  for (const Value& r : M().Registers) EXPECT_EQ(r.re, 0.0);
  for (const Value* v : {&M().X, &M().Y, &M().Z, &M().T, &M().LastX}) EXPECT_EQ(v->re, 0.0);
  EXPECT_EQ(M().Matrices[1].rows, 0);

  Keys("5");  // only removes the message
  EXPECT_EQ(Display(), "0.0000");
  EXPECT_EQ(M().X.re, 0.0);
}

TEST_F(SpecialTest, ResetNeedsExactlyFifteen) {
  Keys("14.999 STO 1 RCL g ON");
  EXPECT_EQ(Display(), "14.9990");
  EXPECT_EQ(M().Registers[1].re, 14.999);
  // Without the 15 the ON key must not end the program either.
  EXPECT_FALSE(session->Platform().ExitRequested());
}

// With X = 14.999 no key after RCL g touches the settings; each does what it
// does for RCL g with any other number.
TEST_F(SpecialTest, AlmostFifteenChangesNoSetting) {
  const struct {
    const char* key;
    int state;
  } cases[] = {{".", 0}, {"+", 0}, {"-", 0}, {"/", 0}, {"CHS", 0}, {"ON", 0}, {"f", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    session = std::make_unique<BatchSession>();
    // If CHS wrongly loaded the colour scheme, code 2 would put green into slot 0 and the block
    // comparison would show it.
    M().Registers[0] = MakeNumber(2.0);
    Keys("14.999");
    const ModeBlock before = M().Mode;
    const int rebuilds = session->Platform().FaceRebuilds();
    Keys(std::string("RCL g ") + c.key);
    ModeBlock after = M().Mode;
    // Ending the number entry and pressing f may rightly change these two fields, so they are put
    // back before the comparison; PrefixState is checked on its own.
    after.PrefixState = before.PrefixState;
    after.EntryState = before.EntryState;
    EXPECT_TRUE(SameModeBlock(after, before));
    EXPECT_EQ(M().Mode.PrefixState, c.state);
    EXPECT_EQ(session->Platform().FaceRebuilds(), rebuilds);
    EXPECT_EQ(M().X.re, 14.999);
    EXPECT_EQ(Display(), "14.9990");
  }
}

TEST_F(SpecialTest, SpecialKeystrokeEndsTheEntryFirst) {
  // The digits are still being entered when RCL comes, so they must reach X before it is tested
  // for 15.
  Keys("1 5 RCL g .");
  EXPECT_EQ(M().Mode.SeparatorSwap, 1);
  EXPECT_EQ(M().X.re, 15.0);
}

}  // namespace
}  // namespace quillix::testing
