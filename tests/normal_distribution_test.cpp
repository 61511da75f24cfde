// The normal distribution key (cell 10,0) and its inverse after g.
#include "math/normal_distribution.h"

#include <cmath>

#include "base/rounding.h"
#include "calculator_fixture.h"

namespace quillix {
namespace {

double ReferenceCdf(double x) {
  return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

struct NormalCase {
  double x;
  double expected;
};

TEST(NormalCdf, GivesTheTenDigitValues) {
  const NormalCase cases[] = {
      {0, 0.5},
      {1, 0.8413447461},
      {1.96, 0.9750021049},
      {-1.96, 0.02499789515},
      {38, 1},
      {-38, 0},
      {37, 1},
      {-37, 0},  // 5.7E-300 flushes to zero at ten digits
      {7.071, 1},
      // In the far tail the approximations are good to about nine digits
      // (the true values are 7.691056981E-13, 7.746684866E-13 and
      // 7.619853024E-24).
      {-7.071, 7.691056954e-13},  // the continued fraction
      {-7.07, 7.746684888e-13},   // the rational approximation
      {-10, 7.619853e-24},
      {-30, 0},  // 4.9E-198 flushes to zero at ten digits
  };
  for (const NormalCase& c : cases) {
    SCOPED_TRACE(c.x);
    const MathResult r = NormalCdf(MathContext{}, MakeNumber(c.x, -3));
    ASSERT_EQ(r.status, kStatusOk);
    EXPECT_EQ(r.x.re, c.expected);
    EXPECT_EQ(r.x.im, -3.0);  // X's imaginary part is carried
    EXPECT_FALSE(r.overflow);
  }
}

// The approximation is built for absolute accuracy: everywhere within a few
// units of 1E-16, but in the lower tail only good to about 1E-8 relative
// (worst near x = -7.8), so a ten-digit result there may be off in its last
// digits.
TEST(NormalCdf, FollowsTheComplementaryErrorFunction) {
  for (double x = -37.0; x <= 9.0; x += 1.0 / 64) {
    SCOPED_TRACE(x);
    const double expected = ReferenceCdf(x);
    const double got = LowerTailProbability(x);
    EXPECT_NEAR(got, expected, 3e-16);
    EXPECT_NEAR(got, expected, (x >= -5.0 ? 1e-10 : 1e-8) * expected);
  }
}

TEST(NormalQuantile, GivesTheTenDigitValues) {
  const NormalCase cases[] = {
      {0.5, 0},
      {0.975, 1.959963985},
      {0.025, -1.959963985},
      {0.1, -1.281551566},
      {1e-10, -6.361340902},
      {0.9, 1.281551566},
      {0.075, -1.439531471},  // just beyond the central region
      {1e-300, -37.0470963},  // the far tail, r > 5
      {0.9999999999, 6.36134089},
  };
  for (const NormalCase& c : cases) {
    SCOPED_TRACE(c.x);
    const MathResult r = NormalQuantile(MathContext{}, MakeNumber(c.x, 4));
    ASSERT_EQ(r.status, kStatusOk);
    EXPECT_EQ(r.x.re, c.expected);
    EXPECT_EQ(r.x.im, 4.0);
  }
}

TEST(NormalQuantile, InvertsTheDistribution) {
  for (double p = 1e-300; p < 1.0; p = p < 0.01 ? p * 7.0 : p + 0.01) {
    SCOPED_TRACE(p);
    const double x = PercentagePoint(p);
    const double density = std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI);
    // One Newton step from x would move it by this much.
    const double q = p < 0.5 ? ReferenceCdf(x) - p : (1.0 - p) - ReferenceCdf(-x);
    EXPECT_NEAR(q / density, 0.0, 1e-13 * std::fmax(1.0, std::fabs(x)));
  }
}

TEST(NormalQuantile, OutsideTheOpenUnitIntervalIsError0) {
  for (double p : {1.0, 0.0, 1.5, -0.5, kMaxMagnitude, -kMaxMagnitude}) {
    EXPECT_EQ(NormalQuantile(MathContext{}, MakeNumber(p)).status, kErrorMath) << p;
  }
}

TEST(NormalDistribution, DescriptorsAreError1) {
  EXPECT_EQ(NormalCdf(MathContext{}, MakeDescriptor(0)).status, kErrorDescriptor);
  EXPECT_EQ(NormalQuantile(MathContext{}, MakeDescriptor(0)).status, kErrorDescriptor);
}

// Wichura checks each pair of coefficient sets by a hash sum: the sum of the
// coefficients' decimal mantissas, b0, d0 and f0 left out. A digit typed
// wrong anywhere a double can hold it changes the sum.
long double MantissaSum(const QuantileCoefficients& set) {
  long double sum = 0;
  auto add = [&sum](double c) {
    const int exponent = static_cast<int>(std::floor(std::log10(c)));
    sum += static_cast<long double>(c) / std::pow(10.0L, exponent);
  };
  for (int i = 0; i < 8; ++i) add(set.numerator[i]);
  for (int i = 0; i < 7; ++i) add(set.denominator[i]);
  return sum;
}

TEST(NormalQuantile, CoefficientsMatchThePublishedHashSums) {
  EXPECT_NEAR(static_cast<double>(MantissaSum(CentralCoefficients())), 55.8831928806149014439,
              5e-14);
  EXPECT_NEAR(static_cast<double>(MantissaSum(IntermediateCoefficients())), 49.33206503301610289036,
              5e-14);
  EXPECT_NEAR(static_cast<double>(MantissaSum(FarTailCoefficients())), 47.52583317549289671629,
              5e-14);
}

}  // namespace

// ---- the key ----

namespace testing {
namespace {

using NormalKey = CalculatorTest;

TEST_F(NormalKey, DistributionAndInverse) {
  Keys("7 ENTER 1.96 PHI");
  EXPECT_EQ(M().X.re, 0.9750021049);
  EXPECT_EQ(M().LastX.re, 1.96);
  EXPECT_EQ(M().Y.re, 7.0);
  Keys("g PHI");
  EXPECT_NEAR(M().X.re, 1.96, 2e-9);
  EXPECT_EQ(M().LastX.re, 0.9750021049);
  EXPECT_EQ(M().Mode.PrefixState, 0);
  DisplayAfter("1 EEX 10 CHS g PHI f 8 9");
  EXPECT_EQ(Display(), "-6.361340902 00");
  EXPECT_EQ(DisplayAfter(".975 RCL g PHI"), "1.9600");
  EXPECT_EQ(DisplayAfter(".975 STO g PHI"), "1.9600");
  EXPECT_EQ(DisplayAfter("1.96 f PHI"), "0.9750");  // f gives the plain function
  EXPECT_EQ(DisplayAfter("1.96 STO PHI"), "0.9750");
}

TEST_F(NormalKey, BadProbabilitiesChangeNothing) {
  for (const char* p : {"1", "0", "1.5", "2 CHS"}) {
    SCOPED_TRACE(p);
    DisplayAfter(std::string("3 ENTER ") + p + " g PHI");
    EXPECT_EQ(Display(), "ERROR 0");
    EXPECT_EQ(M().Y.re, 3.0);
    EXPECT_EQ(M().LastX.re, 0.0);
  }
}

TEST_F(NormalKey, ComplexModeCarriesTheImaginaryPart) {
  Keys("0 ENTER 2 f TAN PHI");  // 0 + 2i
  EXPECT_EQ(M().X.re, 0.5);
  EXPECT_EQ(M().X.im, 2.0);
}

TEST_F(NormalKey, ADescriptorIsError1) {
  EXPECT_EQ(DisplayAfter("RCL CHS EXP PHI"), "ERROR 1");
  EXPECT_EQ(DisplayAfter("RCL CHS EXP g PHI"), "ERROR 1");
}

}  // namespace
}  // namespace testing
}  // namespace quillix
