/*
 * Pins down rounding to ten significant digits, to a fixed number of decimals as text, and of sums
 * and differences, plus the split of a number into whole and fractional parts. Numbers are
 * compared exactly, without a tolerance, so a result must be the same double as the decimal
 * literal beside it.
 */
#include "base/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillix {
namespace {

struct RoundCase {
  double input;
  double expected;
  bool overflow;
};

TEST(RoundToTenDigits, RoundsClampsAndFlushes) {
  const double inf = std::numeric_limits<double>::infinity();
  const RoundCase cases[] = {
      {1.0 / 3.0, 0.3333333333, false},
      {2.0 / 3.0, 0.6666666667, false},
      {-2.0 / 3.0, -0.6666666667, false},
      {12345678905.0, 12345678910.0, false},  // half rounds up
      {0.1 + 0.2, 0.3, false},
      {1e100, 9.999999999e99, true},
      {-1e100, -9.999999999e99, true},
      {9.9999999996e99, 9.999999999e99, true},  // above MAX before rounding
      {inf, 9.999999999e99, true},
      {-inf, -9.999999999e99, true},
      {std::nan(""), 9.999999999e99, true},
      {1e-101, 0.0, false},
      {9.99999999e-100, 0.0, false},
      {1e-99, 1e-99, false},
      {1.23456789012345e-50, 1.234567890e-50, false},
      {9.99999999951e50, 1e51, false},  // the carry adds a digit
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.input);
    // Reset for each row, because a call may set the flag but leaves an earlier true standing.
    bool overflow = false;
    EXPECT_EQ(RoundToTenDigits(c.input, overflow), c.expected);
    EXPECT_EQ(overflow, c.overflow);
  }
}

TEST(RoundToTenDigits, NegativeZeroBecomesPositiveZero) {
  bool overflow = false;
  // Looks at the sign bit because -0.0 == 0.0 holds, so EXPECT_EQ would accept either zero.
  EXPECT_FALSE(std::signbit(RoundToTenDigits(-0.0, overflow)));
}

TEST(RoundToTenDigits, OverflowFlagIsNeverCleared) {
  bool overflow = true;
  RoundToTenDigits(1.5, overflow);
  EXPECT_TRUE(overflow);
}

TEST(RoundToDecimals, RoundsHalfUpOnTheDecimalText) {
  const struct {
    double x;
    int n;
    const char* expected;
  } cases[] = {
      {124.0, 0, "124."},       {0.5, 0, "1."},         {999.96, 1, "1000.0"},
      {1.23456, 2, "1.23"},     {0.00005, 4, "0.0001"}, {9.9999, 3, "10.000"},
      {2.0 / 3.0, 4, "0.6667"}, {0.0, 4, "0.0000"},     {123.4, 10, "123.4000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(RoundToDecimals(c.x, c.n), c.expected);
  }
}

TEST(RoundedSum, RemovesResidueBelowTheLargerOperandsResolution) {
  EXPECT_EQ(RoundedSum(1.0, 1e-12), 1.0);
  // Ten digits of 1e12 resolve steps of 1000, so adding 1 changes nothing.
  EXPECT_EQ(RoundedSum(1e12, 1.0), 1e12);
  EXPECT_EQ(RoundedDifference(RoundedSum(0.1, 0.2), 0.3), 0.0);
  EXPECT_EQ(RoundedSum(5.0, 6.0), 11.0);
  EXPECT_EQ(RoundedDifference(3.0, 3.0), 0.0);
  EXPECT_EQ(RoundedDifference(123456.7891, 123456.0), 0.7891);
}

TEST(NumberParts, SplitTowardZero) {
  EXPECT_EQ(IntegerPart(-2.7), -2.0);
  EXPECT_EQ(FractionalPart(-2.7), -0.7);
  EXPECT_TRUE(IsInteger(-3.0));
  EXPECT_FALSE(IsInteger(2.5));
  // Expected false although a double this large has no fraction, so a plain comparison with its
  // truncated value would not do.
  EXPECT_FALSE(IsInteger(9.999999999e99));
}

}  // namespace
}  // namespace quillix
