/*
 * Checks the text FormatValue produces for real numbers in the fixed, scientific and engineering
 * modes, and for matrix descriptors. One parameterised test runs through a table per mode and
 * compares mantissa and exponent separately, since they come back as two strings. Separate tests
 * cover swapped separators and descriptors, which need a setting or a matrix array that the table
 * rows do not carry.
 */
#include "core/display.h"

#include <gtest/gtest.h>

#include "core/state.h"

namespace quillix {
namespace {

struct FormatCase {
  double value;
  int mode;
  int digits;
  const char* text;
  const char* exponent;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it when a check
// fails, so it has to stay in the namespace of FormatCase.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
  return os << c.value << " mode " << c.mode << " digits " << c.digits;
}

class FormatValueTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatValueTest, ShowsTheDisplayText) {
  const FormatCase& c = GetParam();
  const FormattedText t =
      FormatValue(MakeNumber(c.value), DisplayFormat{c.mode, c.digits, 0}, nullptr);
  EXPECT_EQ(t.text, c.text);
  EXPECT_EQ(t.exponent, c.exponent);
}

INSTANTIATE_TEST_SUITE_P(
    Fix, FormatValueTest,
    ::testing::Values(FormatCase{0.0, kModeFix, 4, "0.0000", ""},
                      FormatCase{0.6666666667, kModeFix, 4, "0.6667", ""},
                      FormatCase{0.00004, kModeFix, 4, "4.0000", "-05"},
                      FormatCase{0.00005, kModeFix, 4, "0.0001", ""},
                      FormatCase{123456789.1234, kModeFix, 4, "123,456,789.1", ""},
                      FormatCase{9999999999.0, kModeFix, 4, "9,999,999,999.", ""},
                      FormatCase{10000000000.0, kModeFix, 4, "1.0000", "10"},
                      FormatCase{1234567.5, kModeFix, 2, "1,234,567.50", ""},
                      FormatCase{-2.5, kModeFix, 4, "-2.5000", ""},
                      FormatCase{-0.0, kModeFix, 4, "0.0000", ""},
                      FormatCase{0.5, kModeFix, 0, "1.", ""},
                      FormatCase{0.4, kModeFix, 0, "4.", "-01"},
                      FormatCase{999999.99999, kModeFix, 4, "1,000,000.000", ""},
                      FormatCase{5e-11, kModeFix, 9, "5.000000000", "-11"},
                      FormatCase{9.999999999e99, kModeFix, 4, "9.999999999", "99"}));

// A carry moves into the exponent: 9.996 rounds to 10.00 and shows as 1.00 01. For 9.9999e99 that
// would need exponent 100, so all ten digits are shown instead.
INSTANTIATE_TEST_SUITE_P(
    Sci, FormatValueTest,
    ::testing::Values(FormatCase{9.996, kModeSci, 2, "1.00", "01"},
                      FormatCase{123.0, kModeSci, 2, "1.23", "02"},
                      FormatCase{0.0, kModeSci, 3, "0.000", "00"},
                      FormatCase{-0.000123456, kModeSci, 4, "-1.2346", "-04"},
                      FormatCase{1e-99, kModeSci, 4, "1.0000", "-99"},
                      FormatCase{5.0, kModeSci, 0, "5.", "00"},
                      FormatCase{9.999999999e99, kModeSci, 2, "9.999999999", "99"},
                      FormatCase{9.9999e99, kModeSci, 2, "9.999900000", "99"}));

// The exponent is a multiple of three and digits counts those after the first significant one:
// 12345 with 2 gives 12.3 03. Rounding can move to the next multiple, as 999.6 does.
INSTANTIATE_TEST_SUITE_P(Eng, FormatValueTest,
                         ::testing::Values(FormatCase{0.001, kModeEng, 2, "1.00", "-03"},
                                           FormatCase{12345.0, kModeEng, 2, "12.3", "03"},
                                           FormatCase{999.6, kModeEng, 2, "1.00", "03"},
                                           FormatCase{123456.0, kModeEng, 2, "123.", "03"},
                                           FormatCase{1.0, kModeEng, 3, "1.000", "00"},
                                           FormatCase{0.0, kModeEng, 2, "0.00", "00"},
                                           FormatCase{-47000.0, kModeEng, 1, "-47.", "03"},
                                           FormatCase{9.999999999e99, kModeEng, 2, "9.999999999",
                                                      "99"}));

// The third format field, 1 here, swaps the two characters, in scientific mode too.
TEST(FormatValue, SwappedSeparatorsExchangePointAndGrouping) {
  const FormattedText t = FormatValue(MakeNumber(1234.5), DisplayFormat{kModeFix, 2, 1}, nullptr);
  EXPECT_EQ(t.text, "1.234,50");
  EXPECT_EQ(FormatValue(MakeNumber(1.5), DisplayFormat{kModeSci, 2, 1}, nullptr).text, "1,50");
}

// The descriptor holds only an index, 1 for B. Dimensions and the decomposed mark are read from
// the array at each call, so changing the matrix changes the text of the same descriptor.
TEST(FormatValue, DescriptorShowsLetterAndDimensions) {
  MatrixBlock matrices[kMatrixCount];
  matrices[1].rows = 2;
  matrices[1].cols = 3;
  const DisplayFormat f{kModeFix, 4, 0};
  EXPECT_EQ(FormatValue(MakeDescriptor(1), f, matrices).text, "B          2     3");
  matrices[1].decomposed = 1;
  const FormattedText t = FormatValue(MakeDescriptor(1), f, matrices);
  EXPECT_EQ(t.text, "B - -      2     3");
  EXPECT_EQ(t.exponent, "");
}

}  // namespace
}  // namespace quillix
