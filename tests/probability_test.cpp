// x! through the gamma function, Py,x and Cy,x, and the RAN#
// generator with STO RAN# and RCL RAN#, from the routines and from the keys.
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/rounding.h"
#include "calculator_fixture.h"
#include "math/gamma.h"
#include "math/random_numbers.h"

namespace quillix {
namespace {

// ---- the routines ----

TEST(GammaFunction, AgreesWithTheLibraryGamma) {
  // Dividing by the library value makes the tolerance relative, so large results such as gamma of
  // 60 are held to the same number of digits as small ones. The ratio also checks the sign, which
  // changes between the negative arguments.
  for (double v : {0.1, 0.5, 1.0, 1.5, 2.0, 3.7, 10.0, 25.5, 60.0, -0.5, -1.5, -2.5, -7.25}) {
    SCOPED_TRACE(v);
    EXPECT_NEAR(GammaFunction(v) / std::tgamma(v), 1.0, 1e-10);
  }
}

// Gamma has no value at zero and the negative integers. The fixed result lies just beyond the
// calculator's range, so Factorial can turn it into a clamp with the overflow flag.
TEST(GammaFunction, PolesGiveMinusTenToTheHundred) {
  for (double v : {0.0, -1.0, -2.0, -69.0, -1e10}) EXPECT_EQ(GammaFunction(v), -1e100) << v;
}

// The true logarithm is zero at 1 and 2, where a relative comparison would be useless, so the
// tolerance is absolute. The third value follows from gamma of one half being the square root of
// pi.
TEST(GammaFunction, LogGammaOfOneAndTwoIsNearlyZero) {
  EXPECT_NEAR(LogGamma(1.0), 0.0, 1e-12);
  EXPECT_NEAR(LogGamma(2.0), 0.0, 1e-12);
  EXPECT_NEAR(LogGamma(0.5), std::log(std::sqrt(M_PI)), 1e-12);
}

struct FactorialCase {
  double x;
  double expected;
  bool overflow;
};

// x! is gamma of x + 1, so 0.5 gives gamma(1.5) = 0.886... and -1.5 gives gamma(-0.5) = -3.54....
// 69! is the last whole-number factorial below 1E100; 70! is about 1.2E100 and is clamped. A
// result too small to hold becomes 0 without the overflow flag.
TEST(Factorial, GivesTheTenDigitValues) {
  const FactorialCase cases[] = {
      {0, 1, false},
      {1, 1, false},
      {5, 120, false},
      {0.5, 0.8862269255, false},
      {-0.5, 1.772453851, false},
      {-1.5, -3.544907702, false},
      {69, 1.711224524e98, false},
      {-1, -kMaxMagnitude, true},  // a pole: no error, the clamp
      {-3, -kMaxMagnitude, true},
      {70, kMaxMagnitude, true},
      {200.5, kMaxMagnitude, true},  // exp overflows the double range
      {-200.5, 0, false},            // below the smallest ten-digit value
  };
  for (const FactorialCase& c : cases) {
    SCOPED_TRACE(c.x);
    const MathResult r = Factorial(MathContext{}, MakeNumber(c.x, 2.5));
    ASSERT_EQ(r.status, kStatusOk);
    EXPECT_EQ(r.x.re, c.expected);
    EXPECT_EQ(r.x.im, 2.5);  // X's imaginary part is carried
    EXPECT_EQ(r.x.tag, kTagNumber);
    EXPECT_EQ(r.overflow, c.overflow);
  }
}

TEST(Factorial, RefusesADescriptor) {
  EXPECT_EQ(Factorial(MathContext{}, MakeDescriptor(1)).status, kErrorDescriptor);
}

struct CountCase {
  double n;
  double k;
  double permutations;
  double combinations;
};

// The permutations are n! / (n - k)!, and the combinations divide that by k!: for 52 and 5,
// 311875200 / 120 = 2598960.
TEST(Counts, PermutationsAndCombinations) {
  const CountCase cases[] = {
      {5, 2, 20, 10},
      {0, 0, 1, 1},
      {7, 7, 5040, 1},
      {7, 0, 1, 1},
      {52, 5, 311875200, 2598960},
      {20, 20, 2.432902008e18, 1},
      {100, 3, 970200, 161700},
      {69, 30, 8.389226477e51, 3.162728003e19},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " " << c.k);
    // The first operand is the one from Y and the second the one from X. Their imaginary parts
    // differ, 3 and 4, so the checks below can tell which of them was carried into the result.
    const MathResult p = Permutations(MathContext{}, MakeNumber(c.n, 3), MakeNumber(c.k, 4));
    const MathResult q = Combinations(MathContext{}, MakeNumber(c.n, 3), MakeNumber(c.k, 4));
    ASSERT_EQ(p.status, kStatusOk);
    ASSERT_EQ(q.status, kStatusOk);
    EXPECT_EQ(p.x.re, c.permutations);
    EXPECT_EQ(q.x.re, c.combinations);
    EXPECT_EQ(p.x.im, 3.0);  // Y's imaginary part
    EXPECT_EQ(q.x.im, 3.0);
    EXPECT_FALSE(p.overflow);
  }
}

// Formed from logarithms, the counts of large operands keep only some digits:
// ln Γ of 1E10 is about 2.2E11, and its last bits are
// what is left of the difference.
TEST(Counts, LargeOperandsAreApproximate) {
  const MathResult r = Combinations(MathContext{}, MakeNumber(9999999999), MakeNumber(1));
  ASSERT_EQ(r.status, kStatusOk);
  // Doubles near 2.2E11 are about 3E-5 apart, and an error of that size in the logarithm becomes
  // the same relative error in the count. That is why the tolerance is as wide as 1E-4.
  EXPECT_NEAR(r.x.re, 9999999999, 1e-4 * 9999999999);
}

// Both operands pass the checks, but the count has tens of billions of digits. Overflow is
// reported by the flag beside a clamped value, with the status still ok.
TEST(Counts, OverflowClampsWithTheFlag) {
  const MathResult r = Permutations(MathContext{}, MakeNumber(9999999999), MakeNumber(5000000000));
  ASSERT_EQ(r.status, kStatusOk);
  EXPECT_EQ(r.x.re, kMaxMagnitude);
  EXPECT_TRUE(r.overflow);
}

// Both functions must apply the same checks. The last row shows their order: 0.5 alone would be a
// math error, but a descriptor in Y is reported first.
TEST(Counts, OperandChecks) {
  const struct {
    Value n;
    Value k;
    StatusCode status;
  } cases[] = {
      {MakeNumber(2), MakeNumber(5), kErrorMath},    // n < k
      {MakeNumber(5.5), MakeNumber(2), kErrorMath},  // not an integer
      {MakeNumber(5), MakeNumber(0.5), kErrorMath},
      {MakeNumber(-5), MakeNumber(2), kErrorMath},  // negative
      {MakeNumber(5), MakeNumber(-2), kErrorMath},
      {MakeNumber(1e10), MakeNumber(2), kErrorMath},  // above 9999999999
      {MakeNumber(kMaxMagnitude), MakeNumber(2), kErrorMath},
      {MakeDescriptor(0), MakeNumber(2), kErrorDescriptor},  // a descriptor in Y
      {MakeDescriptor(0), MakeNumber(0.5), kErrorDescriptor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n.re << " " << c.k.re);
    EXPECT_EQ(Permutations(MathContext{}, c.n, c.k).status, c.status);
    EXPECT_EQ(Combinations(MathContext{}, c.n, c.k).status, c.status);
  }
}

// The generator written the plain way: 64-bit products instead of Schrage's
// step, the same shuffle table.
class ReferenceGenerator {
 public:
  // A state of 0 would stay 0 under multiplication, so seeds below 1 are taken as 1. Forty steps
  // follow: the first eight are thrown away and the other 32 fill the table from the top down.
  explicit ReferenceGenerator(std::int64_t seed) : d_(seed < 1 ? 1 : seed) {
    for (int j = 39; j >= 0; --j) {
      Advance();
      if (j < 32) v_[j] = d_;
    }
    y_ = v_[0];
  }
  double Next() {
    Advance();
    // The divisor is 2 to the 26th. Since y_ is at most 2147483646, the quotient runs from 0 to 31
    // and stays inside the table. The slot is chosen by the previous output, and its old entry
    // must be taken before the new state overwrites it.
    const int j = static_cast<int>(y_ / 67108864);
    y_ = v_[j];
    v_[j] = d_;
    return std::fmin(static_cast<double>(y_) * 4.656612875245797e-10, 0.9999999999999997);
  }

 private:
  // The product can reach about 3.6E13, which needs 64 bits. The modulus is prime, so a state that
  // starts between 1 and 2147483646 cannot become 0.
  void Advance() { d_ = d_ * 16807 % 2147483647; }
  std::int64_t d_;
  std::int64_t v_[32] = {};
  std::int64_t y_ = 0;
};

// The draws must agree to the last bit, not just closely, so the integer states and the final
// scaling both have to match. Seed 0 checks that it is raised to 1, and 1000000000 is the largest
// seed SeedFromValue returns in the cases below.
TEST(RandomNumbers, SchrageStepsFollowThePlainGenerator) {
  for (std::int32_t seed : {0, 1, 2, 12345, 500000000, 999999999, 1000000000}) {
    SCOPED_TRACE(seed);
    RandomGenerator g;
    Reseed(g, seed);
    ReferenceGenerator reference(seed);
    for (int i = 0; i < 5000; ++i) {
      const double u = NextRandom(g);
      ASSERT_EQ(u, reference.Next()) << i;
      ASSERT_GT(u, 0.0);
      ASSERT_LT(u, 1.0);
    }
  }
}

TEST(RandomNumbers, AFreshGeneratorStartsFromSeedOne) {
  RandomGenerator fresh;
  RandomGenerator one;
  Reseed(one, 1);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(NextRandom(fresh), NextRandom(one));
  RandomGenerator first;
  EXPECT_EQ(NextRandom(first), 0.41599935685098144);
}

TEST(RandomNumbers, ClearingTheSeedWordRestartsTheSequence) {
  RandomGenerator g;
  std::vector<double> first;
  for (int i = 0; i < 10; ++i) first.push_back(NextRandom(g));
  // The table now holds leftovers from ten draws, so a zero seed word must make the next draw
  // rebuild it. Otherwise the sequence would go on from the old entries.
  g.seed = 0;  // what the calculator reset does; the table stays
  for (int i = 0; i < 10; ++i) EXPECT_EQ(NextRandom(g), first[i]);
}

// The sign is dropped, values of 1 or more are scaled down by powers of ten, and the result is
// rounded to nine decimals: 123.4567891 becomes 0.123456789. Smaller values are not scaled up, so
// 1E-10 rounds to 0, while 0.9999999999 rounds up to a full 1.
TEST(RandomNumbers, SeedsAreNormalisedIntoTheUnitInterval) {
  const struct {
    double x;
    std::int32_t seed;
    double recall;
  } cases[] = {
      {0.5, 500000000, 0.5},
      {5, 500000000, 0.5},
      {-50, 500000000, 0.5},
      {0, 0, 0},
      {1, 100000000, 0.1},
      {1e10, 100000000, 0.1},
      {123.4567891, 123456789, 0.123456789},
      {0.9999999999, 1000000000, 1},
      {1e-10, 0, 0},
      {kMaxMagnitude, 1000000000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const RandomSeed s = SeedFromValue(MakeNumber(c.x, 7));
    ASSERT_EQ(s.status, kStatusOk);
    EXPECT_EQ(s.seed, c.seed);
    EXPECT_EQ(s.recall, c.recall);
  }
  EXPECT_EQ(SeedFromValue(MakeDescriptor(2)).status, kErrorDescriptor);
}

}  // namespace

// ---- the keys ----

namespace testing {
namespace {

using ProbabilityKeys = CalculatorTest;

TEST_F(ProbabilityKeys, FactorialReplacesXAndKeepsLastX) {
  Keys("7 ENTER .5 f 0");
  EXPECT_EQ(M().X.re, 0.8862269255);
  EXPECT_EQ(M().LastX.re, 0.5);
  EXPECT_EQ(M().Y.re, 7.0);
  Keys("f 8 9");
  EXPECT_EQ(Display(), "8.862269255 -01");
}

TEST_F(ProbabilityKeys, FactorialOfAPoleSetsTheOverflowFlag) {
  Keys("1 CHS f 0");
  EXPECT_EQ(M().X.re, -kMaxMagnitude);
  EXPECT_TRUE(Flag(kFlagOverflow));
  // Overflow is not an error: the clamped value is in X, no message covers it and the next keys
  // act normally.
  EXPECT_NE(M().Mode.EntryState, kMessageShown);
  Keys("f 8 9");
  EXPECT_EQ(Display(), "-9.999999999 99");
}

TEST_F(ProbabilityKeys, FactorialInComplexModeCarriesTheImaginaryPart) {
  Keys("3 ENTER 2 f TAN f 0");  // 3 + 2i
  EXPECT_EQ(M().X.re, 6.0);
  EXPECT_EQ(M().X.im, 2.0);
}

TEST_F(ProbabilityKeys, FactorialOfADescriptorIsError1) {
  Keys("RCL CHS EXP f 0");
  EXPECT_EQ(Display(), "ERROR 1");
  EXPECT_EQ(M().X.tag, kTagMatrix);
}

// Before f + the stack is 2, 5, 7, 9 from X upwards. Two operands become one result, so the 7 and
// the 9 each move down a place. A STO or RCL keyed before the shifted key is dropped.
TEST_F(ProbabilityKeys, PermutationsAndCombinationsDropTheStack) {
  Keys("9 ENTER 7 ENTER 5 ENTER 2 f +");
  EXPECT_EQ(M().X.re, 20.0);
  EXPECT_EQ(M().Y.re, 7.0);
  EXPECT_EQ(M().Z.re, 9.0);
  EXPECT_EQ(M().LastX.re, 2.0);
  Keys("5 ENTER 2 g +");
  EXPECT_EQ(M().X.re, 10.0);
  EXPECT_EQ(M().Y.re, 20.0);
  EXPECT_EQ(DisplayAfter("5 ENTER 2 STO g +"), "10.0000");
  EXPECT_EQ(DisplayAfter("5 ENTER 2 RCL f +"), "20.0000");
  EXPECT_EQ(DisplayAfter("0 ENTER 0 g +"), "1.0000");
}

// Each sequence starts with a 4 that the operands push up to Z, so a stack that dropped in spite
// of the error would be noticed there.
TEST_F(ProbabilityKeys, BadCountOperandsChangeNothing) {
  for (const char* keys :
       {"4 ENTER 2 ENTER 5 f +", "4 ENTER 5.5 ENTER 2 g +", "4 ENTER 5 CHS ENTER 2 f +",
        "4 ENTER 1 EEX 10 ENTER 2 g +", "4 ENTER 5 ENTER 2.5 g +"}) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(DisplayAfter(keys), "ERROR 0");
    EXPECT_EQ(M().Z.re, 4.0);
    EXPECT_EQ(M().LastX.re, 0.0);
    Keys("1");  // the message goes; the stack is as before
    EXPECT_EQ(M().Z.re, 4.0);
  }
}

TEST_F(ProbabilityKeys, ADescriptorInYIsError1) {
  EXPECT_EQ(DisplayAfter("RCL CHS EXP 2 f +"), "ERROR 1");
  EXPECT_EQ(M().Y.tag, kTagMatrix);
  EXPECT_EQ(M().X.re, 2.0);
}

TEST_F(ProbabilityKeys, RandomNumbersLiftAndAreKeptForRecall) {
  Keys("5 f ENTER");
  const double first = M().X.re;
  EXPECT_EQ(first, 0.4159993569);  // the draw, to ten digits
  EXPECT_EQ(M().Y.re, 5.0);
  Keys("f ENTER");
  const double second = M().X.re;
  EXPECT_NE(second, first);
  EXPECT_EQ(M().Y.re, first);
  Keys("RCL ENTER");  // shows the number just drawn, no lift
  EXPECT_EQ(M().X.re, second);
  EXPECT_EQ(M().Y.re, first);
  EXPECT_EQ(M().Z.re, 5.0);
}

// The seeds .5, 5 and -50 all normalise to 0.5, so they must give the same draws. Storing leaves
// the seed word negative, as minus the nine-digit integer, and RCL before the first draw returns
// the seed itself.
TEST_F(ProbabilityKeys, StoredSeedsGiveReproducibleSequences) {
  std::vector<double> sequences[3];
  const char* seeds[] = {".5", "5", "50 CHS"};
  for (int i = 0; i < 3; ++i) {
    DisplayAfter(std::string(seeds[i]) + " STO ENTER");
    EXPECT_EQ(M().Work.RandomState.seed, -500000000);
    Keys("RCL ENTER");
    EXPECT_EQ(M().X.re, 0.5);
    for (int n = 0; n < 5; ++n) {
      Keys("f ENTER");
      sequences[i].push_back(M().X.re);
    }
  }
  EXPECT_EQ(sequences[0], sequences[1]);
  EXPECT_EQ(sequences[0], sequences[2]);
  // A second run from the same seed in the same session.
  Keys(".5 STO f ENTER");
  // By now this session has drawn five numbers, so the repeat shows that storing a seed also
  // discards the shuffled entries left from them.
  for (int n = 0; n < 5; ++n) {
    Keys("f ENTER");
    EXPECT_EQ(M().X.re, sequences[0][n]);
  }
}

// Storing reads X without changing it, so X keeps its ten digits although the seed holds nine. The
// recall then replaces X by the normalised seed and not by the number that was keyed.
TEST_F(ProbabilityKeys, StoringTheSeedLeavesX) {
  Keys("3 ENTER 2 f TAN 123.4567891 STO ENTER");
  EXPECT_EQ(M().X.re, 123.4567891);
  EXPECT_EQ(M().Y.re, 3.0);
  EXPECT_EQ(M().Work.RandomState.seed, -123456789);
  Keys("RCL ENTER");
  EXPECT_EQ(M().X.re, 0.123456789);
}

// RCL reports the stored 0, but the generator itself takes a zero seed as 1 and so repeats the
// first draw of a fresh session.
TEST_F(ProbabilityKeys, SeedZeroStartsAsFromSeedOne) {
  Keys("f ENTER");
  const double fromOne = M().X.re;
  Keys("f ENTER 0 STO ENTER RCL ENTER");
  EXPECT_EQ(M().X.re, 0.0);
  Keys("f ENTER");
  EXPECT_EQ(M().X.re, fromOne);
}

TEST_F(ProbabilityKeys, TheResetRestartsTheGenerator) {
  Keys("f ENTER");
  const double fromOne = M().X.re;
  Keys("f ENTER f ENTER 15 RCL g ON");
  EXPECT_EQ(M().Work.RandomState.seed, 0);
  Keys("1 f ENTER");
  EXPECT_EQ(M().X.re, fromOne);
}

// The descriptor must be refused before anything is written: the seed word and the value kept for
// recall both still come from the .5.
TEST_F(ProbabilityKeys, SeedingWithADescriptorIsError1) {
  Keys(".5 STO ENTER RCL CHS EXP STO ENTER");
  EXPECT_EQ(Display(), "ERROR 1");
  EXPECT_EQ(M().Work.RandomState.seed, -500000000);
  EXPECT_EQ(M().Work.RandomRecall.re, 0.5);
}

}  // namespace
}  // namespace testing
}  // namespace quillix
