#include "base/rounding.h"
#include "calculator_fixture.h"

namespace quillix::testing {
namespace {

struct EntryCase {
  const char* keys;
  const char* display;
};

TEST_F(CalculatorTest, EntryShowsWhatWasKeyed) {
  const EntryCase cases[] = {
      {"1 2 3 4", "1,234"},
      {"1 2 3 4 5 6 7", "1,234,567"},
      {"1 2 3 4 5 6 7 8 9 0 1", "1,234,567,890"},   // an eleventh digit is ignored
      {"1 2 3 4 5 6 7 8 9 0 .", "1,234,567,890."},  // the point still fits
      {"1 2 3 . 4 5", "123.45"},
      {"0 0 7", "007"},  // leading zeros stay while keying
      {". 5", "0.5"},
      {". 5 .", "0.5"},  // a second point is ignored
      {"0 CHS", "0"},    // zero takes no sign
      {"0 . 5 CHS", "-0.5"},
      {"1 2 CHS CHS", "12"},
      {"EEX 3", "1 03"},
      {"5 EEX 3", "5 03"},
      {"5 EEX 1 2 3", "5 23"},  // the exponent keeps its last two digits
      {"5 EEX 9 9 9", "5 99"},
      {"5 EEX CHS", "5 -00"},
      {"5 EEX CHS 3", "5 -03"},
      {"5 EEX 3 CHS", "5 -03"},
      {"9 EEX 9 9 CHS", "9 -99"},
      {"1 EEX 9 9 9 9 9", "1 99"},
      {"EEX 5 <-", "1 00"},
      {"EEX 5 <- <-", "1"},
      {"EEX CHS <-", "1 00"},
      {"EEX CHS <- <-", "1"},
      {"5 EEX 1 2 <-", "5 01"},
      {"1 2 <-", "1"},
      {"1 . 5 <-", "1."},
      {"1 . 5 <- <-", "1"},
      {"1 <-", "0.0000"},
      {"1 2 <- <-", "0.0000"},
      {"3 ENTER <-", "0.0000"},
      // A GTO CHS given up midway leaves the digits the number already had.
      {"6 8 6 6 6 6 GTO CHS . 6 6 6 6 6 6", "686,666.6666"},
      {"1 GTO CHS . 2 3 4 5 6 7 8 9 0 1 2 3 4", "1.234567890"},
      {"1 2 3 4 5 6 7 8 9 GTO CHS 1 . 1 2", "123,456,789.1"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(DisplayAfter(c.keys), c.display);
  }
}

TEST_F(CalculatorTest, EexAloneMeansOneTimesAPowerOfTen) {
  Keys("EEX 3 ENTER");
  EXPECT_EQ(M().X.re, 1000.0);
  EXPECT_EQ(M().Y.re, 1000.0);
}

TEST_F(CalculatorTest, ZeroMantissaEndsTheEntryAtTheFirstExponentDigit) {
  Keys("0 EEX 5");
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(M().Mode.EntryState, kComputed);
  EXPECT_EQ(M().Mode.PrefixState, 0);
  EXPECT_EQ(Display(), "0.0000");
  Keys("7");  // a new number, lifting the ended one
  EXPECT_EQ(M().Y.re, 0.0);
  EXPECT_EQ(Display(), "7");
}

TEST_F(CalculatorTest, OverflowingExponentEndsTheEntryClamped) {
  Keys("9 9 EEX 9");
  EXPECT_EQ(M().Mode.EntryState, kKeying);
  Keys("9");
  EXPECT_EQ(M().X.re, kMaxMagnitude);
  EXPECT_TRUE(Flag(kFlagOverflow));
  EXPECT_EQ(M().Mode.EntryState, kComputed);
  EXPECT_EQ(Display(), "9.999999999 99");
}

TEST_F(CalculatorTest, UnderflowingExponentEndsTheEntryAsZero) {
  Keys(". 0 1 EEX CHS 9 9");
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_FALSE(Flag(kFlagOverflow));
  EXPECT_EQ(M().Mode.EntryState, kComputed);
}

TEST_F(CalculatorTest, FirstBackArrowOnlyClearsTheOverflowFlag) {
  Keys("9 9 EEX 9 9 <-");
  EXPECT_FALSE(Flag(kFlagOverflow));
  EXPECT_EQ(M().X.re, kMaxMagnitude);
  Keys("<-");
  EXPECT_EQ(M().X.re, 0.0);
}

TEST_F(CalculatorTest, TerminatedEntryBecomesTheRoundedX) {
  Keys("1 2 . 5 EEX CHS 2 ENTER");
  EXPECT_EQ(M().X.re, 0.125);
  Keys("1 2 3 4 5 6 7 8 9 CHS ENTER");
  EXPECT_EQ(M().X.re, -123456789.0);
}

TEST_F(CalculatorTest, StackLiftRulesForNewNumbers) {
  Keys("3 ENTER 5 ENTER 7");  // ENTER disables the lift: 7 overwrites the copy
  EXPECT_EQ(Display(), "7");
  EXPECT_EQ(M().Y.re, 5.0);
  EXPECT_EQ(M().Z.re, 3.0);
  Keys("+ 9");  // an operation enables it: 9 pushes the sum
  EXPECT_EQ(Display(), "9");
  EXPECT_EQ(M().Y.re, 12.0);
  EXPECT_EQ(M().Z.re, 3.0);
}

TEST_F(CalculatorTest, ClearXDisablesTheLiftAndKeepsKeying) {
  Keys("4 ENTER 6 g <-");
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(M().Mode.EntryState, kKeying);
  Keys("8");
  EXPECT_EQ(M().X.re, 0.0);  // still being keyed
  Keys("+");
  EXPECT_EQ(M().X.re, 12.0);  // 8 replaced the cleared X
}

TEST_F(CalculatorTest, SwappedSeparatorsShowWhileKeying) {
  EXPECT_EQ(DisplayAfter("15 RCL g . 1 2 3 4"), "1.234");
  EXPECT_EQ(DisplayAfter("15 RCL g . 1 . 5"), "1,5");
}

}  // namespace
}  // namespace quillix::testing
