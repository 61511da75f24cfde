// Copy and paste of X: the number reader and both keystrokes.
#include "keys/clipboard.h"

#include "base/rounding.h"
#include "calculator_fixture.h"

namespace quillix::testing {
namespace {

// Expected ParseNumberText result: the value is mantissa times ten to the exponent, and digits
// includes the decimals. Both counts are 0 when nothing is found, for a zero, and for a value
// outside the exponent range.
struct ParseCase {
  const char* text;
  bool found;
  double mantissa;
  int exponent;
  int digits;
  int decimals;
};

TEST(ClipboardParse, ReadsTheNumberAtTheStartOfTheText) {
  // Overflow collapses to a mantissa of 1 or -1 with exponent 100, and underflow to a zero that
  // still counts as found. Leading zeros before another integer digit are not counted, so "007"
  // has one digit, but ".5" counts as 0.5 and has two. Leading spaces are skipped, a tab is not.
  const ParseCase cases[] = {
      {"12.50", true, 12.5, 0, 4, 2},
      {"-0.25E-3", true, -0.25, -3, 3, 2},
      {"1234567890123", true, 1234567890123.0, 0, 13, 0},
      {"0", true, 0, 0, 0, 0},
      {"0.0", true, 0, 0, 0, 0},
      {"-0", true, 0, 0, 0, 0},
      {".", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
      {"abc", false, 0, 0, 0, 0},
      {"-", false, 0, 0, 0, 0},
      {"1E200", true, 1, 100, 0, 0},
      {"-1E200", true, -1, 100, 0, 0},
      {"1E-200", true, 0, 0, 0, 0},
      {"1,5", true, 1, 0, 1, 0},
      {"1E1234", true, 1, 100, 0, 0},
      // Exponent digits are read past two: these are out of range, not
      // E99 and E-99.
      {"1E0999", true, 1, 100, 0, 0},
      {"5e-0999", true, 0, 0, 0, 0},
      {"1e999", true, 1, 100, 0, 0},
      {"-1e999", true, -1, 100, 0, 0},
      {"1e-999", true, 0, 0, 0, 0},
      {"1e99999999999999999999", true, 1, 100, 0, 0},
      {"2e099", true, 2, 99, 1, 0},
      {"   +7", true, 7, 0, 1, 0},
      {"007", true, 7, 0, 1, 0},
      {".5", true, 0.5, 0, 2, 1},
      {"3d2", true, 3, 2, 1, 0},
      {"2D-2", true, 2, -2, 1, 0},
      {"2e+3x", true, 2, 3, 1, 0},
      {"1.5.5", true, 1.5, 0, 2, 1},
      {"12.", true, 12, 0, 2, 0},
      {"4E", true, 4, 0, 1, 0},
      {"\t5", false, 0, 0, 0, 0},
      {"0E500", true, 0, 0, 0, 0},
      {"0.000E-400", true, 0, 0, 0, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Rows without a number check the other fields too, so a failed read must leave them all at
    // zero.
    const ParsedNumber p = ParseNumberText(c.text);
    EXPECT_EQ(p.found, c.found);
    EXPECT_DOUBLE_EQ(p.mantissa, c.mantissa);
    EXPECT_EQ(p.exponent, c.exponent);
    EXPECT_EQ(p.digits, c.digits);
    EXPECT_EQ(p.decimals, c.decimals);
  }
}

// The text has 121 integer digits and no exponent, so its size alone must lead to the same 1 and
// 100 that "1E200" gives.
TEST(ClipboardParse, HugeIntegerPartStopsAtTheLimit) {
  const std::string text = "1" + std::string(120, '0') + ".5";
  const ParsedNumber p = ParseNumberText(text);
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.mantissa, 1.0);
  EXPECT_EQ(p.exponent, 100);
}

class ClipboardTest : public CalculatorTest {
 protected:
  // The clipboard has to be filled before the keys run, because the last key of the sequence reads
  // it.
  void Paste(const char* text) {
    session->Platform().SetClipboardText(text);
    Keys("RCL g <-");
  }
};

struct PasteCase {
  const char* text;
  const char* display;
  int state;  // 9 while a pasted exponent is being keyed, -1 for a stored value
  double x;   // X after ENTER
  double z;   // Z after ENTER: 9 when the paste lifted it, else the 4 below it
};

// Y = 4 and X = 9 before each paste. A keyed paste lifts 9 into Y; a stored
// one replaces X.
TEST_F(ClipboardTest, PasteKeysOrStoresTheNumber) {
  // Ten digits can still be keyed, so "1234567890" stays open for more. Thirteen cannot:
  // "1234567890123" is stored, rounded to ten significant digits as 1234567890000.
  const PasteCase cases[] = {
      {"12.50", "12.50", 0, 12.5, 9},
      {"-0.25E-3", "-0.25 -03", 9, -0.00025, 9},
      {"1,5", "1", 0, 1, 9},
      {"  7e5", "7 05", 9, 700000, 9},
      {"1234567890", "1,234,567,890", 0, 1234567890, 9},
      {"1234567890123", "1.2346 12", -1, 1234567890000.0, 4},
      {"0", "0.0000", -1, 0, 4},
      {"0.0", "0.0000", -1, 0, 4},
      {"1E-200", "0.0000", -1, 0, 4},
      {"0E500", "0.0000", -1, 0, 4},
      {"1E200", "9.999999999 99", -1, kMaxMagnitude, 4},
      {"-1E200", "-9.999999999 99", -1, -kMaxMagnitude, 4},
      {"1E1234", "9.999999999 99", -1, kMaxMagnitude, 4},
      {"1e999", "9.999999999 99", -1, kMaxMagnitude, 4},
      {"-1e999", "-9.999999999 99", -1, -kMaxMagnitude, 4},
      {"1e-999", "0.0000", -1, 0, 4},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.text);
    session = std::make_unique<BatchSession>();
    Keys("4 ENTER 9");
    Paste(c.text);
    EXPECT_EQ(Display(), c.display);
    // A negative state stands for a stored value: entry is over and no prefix is pending.
    // Otherwise the entry is open and state is the exact PrefixState expected.
    EXPECT_EQ(M().Mode.EntryState, c.state < 0 ? kComputed : kKeying);
    EXPECT_EQ(M().Mode.PrefixState, c.state < 0 ? 0 : c.state);
    // The flag must be set exactly when the value was clamped to the largest magnitude. Underflow
    // to zero leaves it clear.
    EXPECT_EQ(Flag(kFlagOverflow), c.x == kMaxMagnitude || c.x == -kMaxMagnitude);
    // ENTER closes the entry, so X holds the full value with its exponent, and pushes the old Y
    // into Z. After a keyed paste Y is 9, so Z becomes 9; after a stored one Y is still 4.
    Keys("ENTER");
    EXPECT_DOUBLE_EQ(M().X.re, c.x);
    EXPECT_EQ(M().Z.re, c.z);
  }
}

// A number in range whose exponent needs three digits goes in finished:
// CHS then changes its sign, not the exponent being keyed.
TEST_F(ClipboardTest, PastedThreeDigitExponentIsAFinishedNumber) {
  for (const char* text : {"0.5e100", "0.05e101", "9.99999999e-100", "-0.5e100"}) {
    SCOPED_TRACE(text);
    session = std::make_unique<BatchSession>();
    Paste(text);
    EXPECT_EQ(M().Mode.EntryState, kComputed);
    EXPECT_EQ(M().Mode.PrefixState, 0);
    const double pasted = M().X.re;
    Keys("CHS");
    // Had the exponent still been open, CHS would have changed 5e99 into 5e-99 instead of negating
    // it.
    EXPECT_EQ(M().X.re, -pasted);
  }
  session = std::make_unique<BatchSession>();
  Paste("0.5e100");
  // The written exponent 100 has three digits, but 0.5e100 equals 5e99, which is below the limit
  // and must not be clamped.
  EXPECT_EQ(M().X.re, 5e99);
}

// The trailing zero of "12.50" counts as a keyed digit, so the next 3 lands in the third decimal
// place and gives 12.503, not 12.53.
TEST_F(ClipboardTest, PastedNumberCanBeExtended) {
  Paste("12.50");
  EXPECT_EQ(M().Work.DigitCount, 4);
  EXPECT_EQ(M().Work.DecimalCount, 2);
  Keys("3");
  EXPECT_EQ(Display(), "12.503");
  Keys("ENTER");
  EXPECT_EQ(M().X.re, 12.503);
}

TEST_F(ClipboardTest, PastedExponentIsStillBeingKeyed) {
  Paste("-0.25E-3");
  EXPECT_EQ(M().Mode.PrefixState, 9);
  // With the exponent open, DigitCount covers the exponent's digits: the single 3, not the three
  // digits of 0.25. CHS then turns -03 into 03, and -0.25E3 is -250.
  EXPECT_EQ(M().Work.DigitCount, 1);
  Keys("CHS");
  EXPECT_EQ(Display(), "-0.25 03");
  Keys("ENTER");
  EXPECT_EQ(M().X.re, -250.0);
}

// A failed paste must leave the entry open. After 4 ENTER 12, the 3 extends the number to 123 and
// ENTER moves the 4 into Z; a closed entry would have made 3 a new number.
TEST_F(ClipboardTest, PasteWithoutANumberChangesNothing) {
  for (const char* text : {"", ".", "abc", "-"}) {
    SCOPED_TRACE(text);
    session = std::make_unique<BatchSession>();
    Keys("4 ENTER 12");
    Paste(text);
    EXPECT_EQ(Display(), "12");
    EXPECT_EQ(M().Mode.PrefixState, 0);
    Keys("3 ENTER");  // the number being keyed goes on
    EXPECT_EQ(M().X.re, 123.0);
    EXPECT_EQ(M().Z.re, 4.0);
  }
  session = std::make_unique<BatchSession>();
  // Here the clipboard was never set, unlike the empty text above.
  Keys("5 RCL g <-");  // an empty clipboard
  EXPECT_EQ(M().Mode.PrefixState, 0);
  EXPECT_EQ(Display(), "5");
}

// The paste's own RCL and g keys come in the middle of the exponent, so its state 9 has to be back
// afterwards. The final 2 then extends exponent 1 to 12.
TEST_F(ClipboardTest, PasteInTheMiddleOfAnExponentKeepsItGoing) {
  Keys("2 EEX 1");
  Paste("x");
  EXPECT_EQ(M().Mode.PrefixState, 9);
  Keys("2 ENTER");
  EXPECT_EQ(M().X.re, 2e12);
}

// The open 12 has to become a finished X before the lift moves it to Y; the closing ENTER then
// pushes it on to Z.
TEST_F(ClipboardTest, PasteEndsTheEntryBeforeLifting) {
  Keys("12");
  Paste("3");
  Keys("ENTER");
  EXPECT_EQ(M().X.re, 3.0);
  EXPECT_EQ(M().Z.re, 12.0);
}

struct CopyCase {
  const char* keys;
  const char* text;
};

TEST_F(ClipboardTest, CopyWritesTenSignificantDigits) {
  // Trailing zeros are dropped, and an exponent is written with its sign and at least two digits,
  // as in 1E+12 and 1E-05. The tenth digit is rounded, so 2/3 ends in 7.
  const CopyCase cases[] = {
      {"3 1/X", "0.3333333333"},
      {"2.5 CHS", "-2.5"},
      {"1 EEX 12", "1E+12"},
      {"123", "123"},
      {"1 EEX 5 CHS", "1E-05"},
      {"RCL CHS 10^X", "2"},
      {"1 ENTER 2 f TAN", "1"},
      {"0", "0"},
      {"f 7 0 2 ENTER 3 /", "0.6666666667"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // DisplayAfter is used for its fresh session, which also starts each case with a new
    // clipboard; the display it returns is not needed.
    DisplayAfter(std::string(c.keys) + " STO g <-");
    // The placeholder makes a copy that wrote nothing show up as a plain text mismatch.
    EXPECT_EQ(session->Platform().ClipboardText().value_or("(none)"), c.text);
    EXPECT_EQ(M().Mode.PrefixState, 0);
  }
}

// ENTER disables the lift, and copying must not enable it again. The 7 therefore overwrites X and
// leaves Y at 5 and Z at 0; with a lift, Z would be 5.
TEST_F(ClipboardTest, CopyKeepsStackAndLift) {
  Keys("5 ENTER STO g <-");
  EXPECT_EQ(Display(), "5.0000");
  Keys("7");
  EXPECT_EQ(Display(), "7");
  EXPECT_EQ(M().Y.re, 5.0);
  EXPECT_EQ(M().Z.re, 0.0);
}

// The round trip keeps the ten copied digits, not the full double: 1/3 returns as 0.3333333333,
// and 1e-50 / 7 as 1.428571429e-51, which also takes a negative exponent through both directions.
TEST_F(ClipboardTest, CopyThenPasteRoundTrips) {
  Keys("3 1/X STO g <- RCL g <- ENTER");
  EXPECT_DOUBLE_EQ(M().X.re, 0.3333333333);
  Keys("1 EEX 50 CHS ENTER 7 / STO g <- RCL g <- ENTER");
  EXPECT_DOUBLE_EQ(M().X.re, 1.428571429e-51);
}

}  // namespace
}  // namespace quillix::testing
