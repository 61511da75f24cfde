// The summation statistics over R2-R7, from the routines and from
// the keys (Σ+, Σ-, x-bar, s, L.R., ŷ,r, RCL Σ+ and CLEAR Σ).
#include "math/statistics.h"

#include <cmath>

#include "base/rounding.h"
#include "calculator_fixture.h"

namespace quillix {
namespace {

// The arguments follow the register order R2 to R7, so the braces must keep this sequence for the
// kSum indices to find the right sum.
StatRegisters Sums(double n, double x, double x2, double y, double y2, double xy) {
  return {MakeNumber(n), MakeNumber(x),  MakeNumber(x2),
          MakeNumber(y), MakeNumber(y2), MakeNumber(xy)};
}

// The pairs (1, 2), (2, 4), (3, 6).
StatRegisters Line() {
  // By hand: Σx = 1+2+3, Σx² = 1+4+9, Σy = 2+4+6, Σy² = 4+16+36 and Σxy = 2+8+18.
  return Sums(3, 6, 14, 12, 56, 28);
}

TEST(Statistics, AccumulateRoundsEverySumAndKeepsTheOtherFields) {
  StatRegisters sums{};
  for (Value& v : sums) {
    v.im = 5.0;
    v.reserved = 9;
  }
  // The y value comes before x, as on the keys, where y is entered first; swapping the two would
  // exchange the x and y sums.
  const SumsResult r = AccumulatePair(sums, MakeNumber(2), MakeNumber(1.234567891));
  ASSERT_EQ(r.status, kStatusOk);
  EXPECT_EQ(r.sums[kSumN].re, 1.0);
  EXPECT_EQ(r.sums[kSumX].re, 1.234567891);
  EXPECT_EQ(r.sums[kSumX2].re, 1.524157877);  // x² at ten digits
  EXPECT_EQ(r.sums[kSumY].re, 2.0);
  EXPECT_EQ(r.sums[kSumY2].re, 4.0);
  EXPECT_EQ(r.sums[kSumXY].re, 2.469135782);
  for (const Value& v : r.sums) {
    EXPECT_EQ(v.im, 5.0);  // only the real parts change
    EXPECT_EQ(v.reserved, 9);
  }
}

// Whole numbers this small add and subtract without rounding, so exact zeros can be expected.
// Fractional pairs may leave a remainder, since each sum is rounded.
TEST(Statistics, RemoveUndoesAnIntegralPair) {
  StatRegisters sums{};
  const SumsResult in = AccumulatePair(sums, MakeNumber(2), MakeNumber(3));
  const SumsResult out = RemovePair(in.sums, MakeNumber(2), MakeNumber(3));
  ASSERT_EQ(out.status, kStatusOk);
  for (const Value& v : out.sums) EXPECT_EQ(v.re, 0.0);
}

TEST(Statistics, RemovalMayTakeNBelowZero) {
  const SumsResult r = RemovePair(StatRegisters{}, MakeNumber(1), MakeNumber(1));
  ASSERT_EQ(r.status, kStatusOk);
  EXPECT_EQ(r.sums[kSumN].re, -1.0);
}

// x² would be 1e120, so that sum alone is clamped. The status stays ok and the overflow flag is
// the only sign, while Σx keeps its 1e60.
TEST(Statistics, OverflowingSumsClampAndComplete) {
  const SumsResult r = AccumulatePair(StatRegisters{}, MakeNumber(1), MakeNumber(1e60));
  ASSERT_EQ(r.status, kStatusOk);
  EXPECT_TRUE(r.overflow);
  EXPECT_EQ(r.sums[kSumX2].re, kMaxMagnitude);
  EXPECT_EQ(r.sums[kSumX].re, 1e60);
}

// Worked from the sums: M = 3·14 − 6² = 6, N = 3·56 − 12² = 24 and P = 3·28 − 6·12 = 12. Hence s
// is √(6/6) = 1 and √(24/6) = 2, the slope is 12/6 = 2, and r is 12/√(6·24) = 1.
TEST(Statistics, TheLineThroughThreePairs) {
  const MathResult means = Means(Line());
  ASSERT_EQ(means.status, kStatusOk);
  EXPECT_EQ(means.x.re, 2.0);
  EXPECT_EQ(means.y.re, 4.0);
  const MathResult s = StandardDeviations(Line());
  ASSERT_EQ(s.status, kStatusOk);
  EXPECT_EQ(s.x.re, 1.0);
  EXPECT_EQ(s.y.re, 2.0);
  const MathResult line = LinearRegression(Line());
  ASSERT_EQ(line.status, kStatusOk);
  EXPECT_EQ(line.x.re, 0.0);  // intercept
  EXPECT_EQ(line.y.re, 2.0);  // slope
  const MathResult estimate = EstimateAndCorrelation(Line(), MakeNumber(4));
  ASSERT_EQ(estimate.status, kStatusOk);
  EXPECT_EQ(estimate.x.re, 8.0);
  EXPECT_EQ(estimate.y.re, 1.0);
}

TEST(Statistics, ANoisyLine) {
  // (1, 1.1), (2, 1.9), (3, 3.2), (4, 3.9)
  StatRegisters sums{};
  const double pairs[4][2] = {{1, 1.1}, {2, 1.9}, {3, 3.2}, {4, 3.9}};
  // Each round feeds the previous sums back in, since AccumulatePair returns its result. p[1] is y
  // and therefore goes first.
  for (const auto& p : pairs) sums = AccumulatePair(sums, MakeNumber(p[1]), MakeNumber(p[0])).sums;
  const MathResult line = LinearRegression(sums);
  ASSERT_EQ(line.status, kStatusOk);
  // Here Σx = 10, Σy = 10.1, Σx² = 30 and Σxy = 30.1, so M = 20 and P = 120.4 − 101 = 19.4. The
  // slope is 19.4/20 = 0.97 and the intercept (10.1 − 9.7)/4 = 0.1.
  EXPECT_EQ(line.y.re, 0.97);  // slope
  EXPECT_EQ(line.x.re, 0.1);   // intercept: exact through the clean-up of M and P
  const MathResult estimate = EstimateAndCorrelation(sums, MakeNumber(5));
  ASSERT_EQ(estimate.status, kStatusOk);
  EXPECT_EQ(estimate.x.re, 4.95);
  EXPECT_EQ(estimate.y.re, 0.9933707903);
}

TEST(Statistics, TooFewPairsOrNoSpreadIsError2) {
  // The single pair (1, 2). Means divide by n and work from one pair on; the deviations divide by
  // n − 1, which is zero here.
  const StatRegisters one = Sums(1, 1, 1, 2, 4, 2);
  EXPECT_EQ(Means(one).status, kStatusOk);
  EXPECT_EQ(StandardDeviations(one).status, kErrorStatistics);
  EXPECT_EQ(LinearRegression(one).status, kErrorStatistics);
  EXPECT_EQ(EstimateAndCorrelation(one, MakeNumber(1)).status, kErrorStatistics);
  EXPECT_EQ(Means(StatRegisters{}).status, kErrorStatistics);

  // x all 2: M = 0.
  const StatRegisters sameX = Sums(2, 4, 8, 12, 74, 24);
  EXPECT_EQ(LinearRegression(sameX).status, kErrorStatistics);
  EXPECT_EQ(EstimateAndCorrelation(sameX, MakeNumber(1)).status, kErrorStatistics);
  // Zero spread is a valid deviation, although it rules out a slope. The y values are 5 and 7,
  // giving √((2·74 − 144)/2) = √2.
  const MathResult s = StandardDeviations(sameX);
  ASSERT_EQ(s.status, kStatusOk);
  EXPECT_EQ(s.x.re, 0.0);
  EXPECT_EQ(s.y.re, 1.414213562);

  // y all 3: N = 0.
  const StatRegisters sameY = Sums(2, 3, 5, 6, 18, 9);
  EXPECT_EQ(EstimateAndCorrelation(sameY, MakeNumber(1)).status, kErrorStatistics);
  // The fit needs spread in x only, so a flat line passes with slope 0; the correlation would
  // divide by √(M·N) = 0.
  const MathResult line = LinearRegression(sameY);
  ASSERT_EQ(line.status, kStatusOk);
  EXPECT_EQ(line.y.re, 0.0);
  EXPECT_EQ(line.x.re, 3.0);

  // Sums no data can give: a negative spread.
  EXPECT_EQ(StandardDeviations(Sums(2, 4, 1, 0, 0, 0)).status, kErrorStatistics);
}

TEST(Statistics, DescriptorsAreError1) {
  StatRegisters withDescriptor = Line();
  withDescriptor[kSumXY] = MakeDescriptor(0);
  EXPECT_EQ(AccumulatePair(withDescriptor, MakeNumber(1), MakeNumber(1)).status, kErrorDescriptor);
  EXPECT_EQ(RemovePair(withDescriptor, MakeNumber(1), MakeNumber(1)).status, kErrorDescriptor);
  EXPECT_EQ(Means(withDescriptor).status, kErrorDescriptor);
  EXPECT_EQ(StandardDeviations(withDescriptor).status, kErrorDescriptor);
  EXPECT_EQ(LinearRegression(withDescriptor).status, kErrorDescriptor);
  EXPECT_EQ(EstimateAndCorrelation(withDescriptor, MakeNumber(1)).status, kErrorDescriptor);
  EXPECT_EQ(AccumulatePair(Line(), MakeDescriptor(1), MakeNumber(1)).status, kErrorDescriptor);
  EXPECT_EQ(AccumulatePair(Line(), MakeNumber(1), MakeDescriptor(1)).status, kErrorDescriptor);
  EXPECT_EQ(EstimateAndCorrelation(Line(), MakeDescriptor(1)).status, kErrorDescriptor);
  // A descriptor in a sum the means do not use still blocks them.
  StatRegisters descriptorInN = Line();
  descriptorInN[kSumY2] = MakeDescriptor(3);
  EXPECT_EQ(Means(descriptorInN).status, kErrorDescriptor);
}

// An infinity subtracted from itself is NaN, which compares unequal to everything, so these checks
// would fail if the clean-up produced one.
TEST(Statistics, TheCleanUpPassesInfinitiesThrough) {
  EXPECT_EQ(RoundedSum(1.0, INFINITY), INFINITY);
  EXPECT_EQ(RoundedDifference(-INFINITY, 1e300), -INFINITY);
}

TEST(Statistics, HugeSumsClampInsteadOfBreakingTheCleanUp) {
  // (x·P)·n overflows the double range: the estimate clamps with the flag.
  const StatRegisters huge = Sums(kMaxMagnitude, 0, 1, 0, 1, 9e99);
  const MathResult r = EstimateAndCorrelation(huge, MakeNumber(1e99));
  ASSERT_EQ(r.status, kStatusOk);
  EXPECT_EQ(r.x.re, kMaxMagnitude);
  EXPECT_TRUE(r.overflow);
}

}  // namespace

// ---- the keys ----

namespace testing {
namespace {

// Runs the same statistics through key strings, then reads the stack and registers directly. The
// sums sit in R2 to R7, so R(2) is n and R(7) is Σxy.
class StatisticsKeys : public CalculatorTest {
 protected:
  double R(int n) { return M().Registers[n].re; }
  // Clears the sums first, then keys each pair as y ENTER x. It ends with n = 3 in X, the last y,
  // 6, in Y, and 3 in LastX.
  void EnterLine() { Keys("f GSB 2 ENTER 1 S+ 4 ENTER 2 S+ 6 ENTER 3 S+"); }
};

TEST_F(StatisticsKeys, AccumulateShowsNAndDisablesTheLift) {
  Keys("f GSB 2 ENTER 1 S+");
  EXPECT_EQ(M().X.re, 1.0);
  EXPECT_EQ(M().LastX.re, 1.0);
  EXPECT_EQ(M().Y.re, 2.0);
  const double expected[] = {1, 1, 1, 2, 4, 2};
  for (int r = 2; r <= 7; ++r) EXPECT_EQ(R(r), expected[r - 2]) << r;
  // With the lift left on, the 1 in X would have moved up and Z would read 1 rather than 2.
  Keys("7 ENTER");  // 7 replaced n instead of pushing it
  EXPECT_EQ(M().Y.re, 7.0);
  EXPECT_EQ(M().Z.re, 2.0);
}

TEST_F(StatisticsKeys, RemoveTakesThePairOutAgain) {
  Keys("f GSB 2 ENTER 3 S+ 2 ENTER 3 g S+");
  for (int r = 2; r <= 7; ++r) EXPECT_EQ(R(r), 0.0) << r;
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(M().LastX.re, 3.0);
  // RCL ahead of g S+ does not get in the way: n goes up to 1 and back to 0.
  EXPECT_EQ(DisplayAfter("2 ENTER 3 S+ 2 ENTER 3 RCL g S+"), "0.0000");
}

TEST_F(StatisticsKeys, StoThenSigmaPlusAccumulates) {
  Keys("2 ENTER 1 STO S+");
  EXPECT_EQ(R(2), 1.0);
  EXPECT_EQ(R(7), 2.0);
}

TEST_F(StatisticsKeys, LinearRegression) {
  EnterLine();
  Keys("f S+");
  EXPECT_EQ(M().X.re, 0.0);  // intercept
  EXPECT_EQ(M().Y.re, 2.0);  // slope
  EXPECT_EQ(M().LastX.re, 3.0);
  EXPECT_EQ(Display(), "0.0000");
}

TEST_F(StatisticsKeys, EstimateAndCorrelation) {
  EnterLine();
  // The estimate takes the place of the 4 and r is inserted above it, pushing 11 and 10 up one
  // level each.
  Keys("10 ENTER 11 ENTER 4 f .");
  EXPECT_EQ(M().X.re, 8.0);
  EXPECT_EQ(M().Y.re, 1.0);
  EXPECT_EQ(M().Z.re, 11.0);  // the old Y
  EXPECT_EQ(M().T.re, 10.0);  // the old Z
  EXPECT_EQ(M().LastX.re, 4.0);
}

TEST_F(StatisticsKeys, DeviationsAndMeans) {
  EnterLine();
  Keys("g .");
  EXPECT_EQ(M().X.re, 1.0);
  EXPECT_EQ(M().Y.re, 2.0);
  // The second pair of results pushes the first up, so the deviations 1 and 2 end in Z and T.
  Keys("g 0");
  EXPECT_EQ(M().X.re, 2.0);
  EXPECT_EQ(M().Y.re, 4.0);
  EXPECT_EQ(M().Z.re, 1.0);
  EXPECT_EQ(M().T.re, 2.0);
  EXPECT_EQ(M().LastX.re, 3.0);  // from the last Σ+
}

TEST_F(StatisticsKeys, RecallSums) {
  EnterLine();
  // The 9 overwrites the n that Σ+ left in X; Σx from R3 and Σy from R5 then lift it to Z.
  Keys("9 RCL S+");
  EXPECT_EQ(M().X.re, 6.0);
  EXPECT_EQ(M().Y.re, 12.0);
  EXPECT_EQ(M().Z.re, 9.0);
}

TEST_F(StatisticsKeys, ASinglePairIsTooFew) {
  for (const char* key : {"g .", "f S+", "3 f ."}) {
    SCOPED_TRACE(key);
    // The 7 lies beneath the pair as a marker: Z still holding it after the error shows that no
    // result was pushed.
    DisplayAfter("7 ENTER 2 ENTER 1 S+");
    Keys(key);
    EXPECT_EQ(Display(), "ERROR 2");
    EXPECT_EQ(M().Z.re, 7.0);  // nothing changed
  }
  DisplayAfter("2 ENTER 1 S+ g 0");
  EXPECT_EQ(M().X.re, 1.0);
  EXPECT_EQ(M().Y.re, 2.0);
}

TEST_F(StatisticsKeys, DescriptorsAreError1) {
  // The descriptor is tried in X, in Y, in R4 and in R3 in turn. R2 staying 0 shows that a refused
  // Σ+ does not even count the pair.
  EXPECT_EQ(DisplayAfter("RCL CHS EXP S+"), "ERROR 1");
  EXPECT_EQ(R(2), 0.0);
  EXPECT_EQ(DisplayAfter("RCL CHS EXP ENTER 1 S+"), "ERROR 1");
  EXPECT_EQ(DisplayAfter("RCL CHS EXP STO 4 2 ENTER 1 S+"), "ERROR 1");
  EXPECT_EQ(R(2), 0.0);
  EXPECT_EQ(DisplayAfter("RCL CHS EXP STO 3 RCL S+"), "ERROR 1");
  // RCL Σ+ looks at R3 and R5 only.
  DisplayAfter("RCL CHS EXP STO 4 5 STO 3 RCL S+");
  EXPECT_EQ(M().X.re, 5.0);
}

TEST_F(StatisticsKeys, ClearSumsKeepsTheReservedWords) {
  EnterLine();
  // Fields are seeded directly in R3, one of the six cleared registers. Clearing zeroes both the
  // real and imaginary parts but must not overwrite the whole record, or the 7 would be lost.
  M().Registers[3].reserved = 7;
  M().Registers[3].im = 2.0;
  M().LastX.reserved = 4;
  Keys("f GSB");
  for (int r = 2; r <= 7; ++r) EXPECT_EQ(R(r), 0.0) << r;
  EXPECT_EQ(M().Registers[3].im, 0.0);
  EXPECT_EQ(M().Registers[3].reserved, 7);
  EXPECT_EQ(M().LastX.reserved, 4);
}

}  // namespace
}  // namespace testing
}  // namespace quillix
