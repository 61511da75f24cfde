/*
 * Exercises the calculator's state helpers straight on the machine record, without pressing keys.
 * The tests dirty the fields a helper should touch as well as those it must leave alone, call it,
 * and read both groups back. That makes them a record of what survives a reset, a flag change, an
 * exchange or a stack clear.
 */
#include "core/state.h"

#include "calculator_fixture.h"

namespace quillix::testing {
namespace {

TEST_F(CalculatorTest, ResetModeBlockGivesTheDefaults) {
  ModeBlock& b = M().Mode;
  b.DisplayMode = kModeSci;
  b.DisplayDigits = 7;
  b.SeparatorSwap = 1;
  b.BrightnessOffset = 20;
  b.DisplayColours[0] = 5;
  b.Flags[3] = 1;
  b.StepCount = 12;
  b.ReturnStackLines[2] = 40;
  b.Reserved43 = 77;
  ResetModeBlock(M());
  EXPECT_EQ(b.DisplayMode, kModeFix);
  EXPECT_EQ(b.DisplayDigits, 4);
  EXPECT_EQ(b.EntryState, kComputed);
  EXPECT_EQ(b.SeparatorSwap, 0);
  EXPECT_EQ(b.BrightnessOffset, 0);
  EXPECT_EQ(b.Flags[3], 0);
  EXPECT_EQ(b.ReservedDouble, 1.0);
  EXPECT_EQ(b.DisplayColours[0], Rgb(0, 0, 0));
  EXPECT_EQ(b.DisplayColours[1], Rgb(128, 128, 128));
  EXPECT_EQ(b.DisplayColours[2], Rgb(200, 0, 0));
  EXPECT_EQ(b.DisplayColours[3], Rgb(200, 0, 0));
  EXPECT_EQ(b.DisplayColours[4], Rgb(128, 128, 128));
  // Words owned by program memory and execution stay.
  EXPECT_EQ(b.StepCount, 12);
  EXPECT_EQ(b.ReturnStackLines[2], 40);
  EXPECT_EQ(b.Reserved43, 77);
}

TEST_F(CalculatorTest, ComplexFlagClearsTheImaginaryStackOnlyWhenTurnedOn) {
  M().X.im = 2.0;
  M().LastX.im = 3.0;
  // The clearing hangs on the change from off to on, so the second SetFlag leaves the 4.0 alone,
  // while ClearFlag wipes it.
  SetFlag(M(), kFlagComplex);
  EXPECT_EQ(M().X.im, 0.0);
  EXPECT_EQ(M().LastX.im, 0.0);
  M().X.im = 4.0;
  SetFlag(M(), kFlagComplex);  // already on: kept
  EXPECT_EQ(M().X.im, 4.0);
  ClearFlag(M(), kFlagComplex);
  EXPECT_EQ(M().X.im, 0.0);
}

TEST_F(CalculatorTest, FlagsOutsideZeroToNineAreIgnored) {
  SetFlag(M(), 10);
  ClearFlag(M(), -1);
  SetFlag(M(), -1);
  for (int f = 0; f < kFlagCount; ++f) EXPECT_FALSE(Flag(f)) << f;
}

TEST_F(CalculatorTest, IndirectIndexTruncatesTheMagnitude) {
  const struct {
    double ri;
    // The sign goes before the fraction is cut: -3.7 gives 3, where flooring would lead to -4, and
    // 65.9 gives 65 because nothing is rounded up.
    double index;
  } cases[] = {{65.9, 65}, {-3.7, 3}, {66.0, 66}, {0.2, 0}};
  for (const auto& c : cases) {
    M().Registers[kRegisterI] = MakeNumber(c.ri);
    EXPECT_EQ(IndirectIndex(M()), c.index) << c.ri;
  }
}

TEST(ExchangeValues, SwapsWholeRecordsAndDropsImaginaryParts) {
  Value a{1.0, 2.0, kTagMatrix, 5};
  Value b{3.0, 4.0, kTagNumber, 6};
  EXPECT_EQ(ExchangeValues(a, b), kStatusOk);
  EXPECT_EQ(a.re, 3.0);
  EXPECT_EQ(a.im, 0.0);
  // The reserved word travels with its record, unlike in ClearStack, which leaves it in place.
  EXPECT_EQ(a.reserved, 6);
  EXPECT_EQ(b.re, 1.0);
  EXPECT_EQ(b.tag, kTagMatrix);
  EXPECT_EQ(b.im, 0.0);
}

TEST_F(CalculatorTest, ClearStackKeepsTheReservedWords) {
  M().X = Value{1.0, 2.0, kTagMatrix, 9};
  ClearStack(M());
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(M().X.tag, kTagNumber);
  EXPECT_EQ(M().X.reserved, 9);
}

}  // namespace
}  // namespace quillix::testing
