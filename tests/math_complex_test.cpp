/*
 * Checks complex arithmetic at two levels. The primitives are compared with double-precision
 * values, with attention to branch signs, negative zero and operands whose squares leave the range
 * of a double. The functions called through a MathContext are compared with results already
 * rounded to ten digits and clamped to the largest magnitude. Rows of one-operand cases run
 * through the ComplexFunctions test body, which demands success, so errors, powers and polar
 * conversions have tests of their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/rounding.h"
#include "base/status.h"
#include "math/complex.h"
#include "math/real_functions.h"

namespace quillix {
namespace {

constexpr double kPi = 3.1415926535897931;
constexpr double kMax = kMaxMagnitude;

void ExpectComplexNear(double re, double im, Value z, double tolerance) {
  EXPECT_NEAR(re, z.re, tolerance);
  EXPECT_NEAR(im, z.im, tolerance);
}

TEST(ComplexPrimitives, ArithmeticAndDivision) {
  const Value product = ComplexMultiply(MakeComplex(1, 2), MakeComplex(3, 4));
  EXPECT_EQ(-5.0, product.re);
  EXPECT_EQ(10.0, product.im);
  const Value sum = ComplexAdd(MakeComplex(1, 2), MakeComplex(3, -4));
  EXPECT_EQ(4.0, sum.re);
  EXPECT_EQ(-2.0, sum.im);

  struct Case {
    Value dividend, divisor;
    double re, im;
  };
  // c and d are the two parts of the divisor, and the rows cover both orders of their size. For
  // the first, (1+2i)(3-4i) = 11+2i, divided by 25, gives 0.44+0.08i.
  const Case cases[] = {
      {MakeComplex(1, 2), MakeComplex(3, 4), 0.44, 0.08},  // |c| < |d|
      {MakeComplex(3, 4), MakeComplex(1, 2), 2.2, -0.4},
      {MakeComplex(3, 4), MakeComplex(4, 3), 0.96, 0.28},  // |c| >= |d|
      {MakeComplex(6, 0), MakeComplex(0, -3), 0, 2},
      // c^2 + d^2 would overflow here.
      {MakeComplex(1e200, 1e200), MakeComplex(1e200, 1e200), 1, 0},
  };
  for (const Case& c : cases) {
    ExpectComplexNear(c.re, c.im, ComplexDivide(c.dividend, c.divisor), 1e-15);
  }
}

// Squaring the parts directly would turn 1e200 into infinity and 1e-200 into 0, since 1e400 and
// 1e-400 do not fit a double.
TEST(ComplexPrimitives, ModulusAvoidsOverflowAndUnderflow) {
  EXPECT_EQ(5.0, ComplexModulus(3, -4));
  EXPECT_EQ(7.0, ComplexModulus(0, -7));
  EXPECT_EQ(7.0, ComplexModulus(-7, 0));
  EXPECT_DOUBLE_EQ(std::sqrt(2.0) * 1e200, ComplexModulus(1e200, 1e200));
  EXPECT_DOUBLE_EQ(std::sqrt(2.0) * 1e-200, ComplexModulus(1e-200, -1e-200));
}

TEST(ComplexPrimitives, ArgumentCountsNegativeZeroAsTheAxis) {
  EXPECT_EQ(0.0, ComplexArgument(0, 0));
  EXPECT_EQ(0.0, ComplexArgument(2, -0.0));
  EXPECT_EQ(kPi, ComplexArgument(-1, 0));
  // std::atan2 would return -pi for this negative zero. Both zeros must give +pi, so that a number
  // on the negative real axis has one argument.
  EXPECT_EQ(kPi, ComplexArgument(-1, -0.0));
  EXPECT_DOUBLE_EQ(kPi / 2, ComplexArgument(0, 1));
  EXPECT_DOUBLE_EQ(-0.75 * kPi, ComplexArgument(-1, -1));
}

TEST(ComplexPrimitives, SquareRootBranches) {
  struct Case {
    double a, b, re, im;
  };
  // The root has a real part of zero or more, and its imaginary part takes the sign of b: 1-2i
  // squared is -3-4i. For -4, a negative zero must still give +2i.
  const Case cases[] = {
      {-4, 0, 0, 2},   {-4, -0.0, 0, 2}, {0, 2, 1, 1}, {3, 4, 2, 1},
      {-3, -4, 1, -2}, {-3, 4, 1, 2},    {0, 0, 0, 0}, {9, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    ExpectComplexNear(c.re, c.im, ComplexSqrt(MakeComplex(c.a, c.b)), 1e-15);
  }
}

// False reports the failure, and a zero with a negative sign fails too. The logarithm of -ei is 1
// - i*pi/2, and that of -10 to base 10 is 1 + i*pi/ln 10.
TEST(ComplexPrimitives, LogarithmsFailOnlyAtZero) {
  Value result;
  EXPECT_FALSE(ComplexLn(MakeComplex(0, 0), result));
  EXPECT_FALSE(ComplexLog10(MakeComplex(0, -0.0), result));
  ASSERT_TRUE(ComplexLn(MakeComplex(-1, -0.0), result));
  EXPECT_EQ(0.0, result.re);
  EXPECT_EQ(kPi, result.im);
  ASSERT_TRUE(ComplexLn(MakeComplex(0, -std::exp(1.0)), result));
  ExpectComplexNear(1, -kPi / 2, result, 1e-15);
  ASSERT_TRUE(ComplexLog10(MakeComplex(-10, 0), result));
  ExpectComplexNear(1, kPi / std::log(10.0), result, 1e-15);
}

// The result lies in [0, 2 pi): -pi/2 becomes 1.5 pi, and 7 loses one turn. For 1e6 only the range
// is checked.
TEST(ComplexPrimitives, ReduceRadiansToOneTurn) {
  EXPECT_DOUBLE_EQ(1.5 * kPi, ReduceRadians(-kPi / 2));
  EXPECT_DOUBLE_EQ(7 - 2 * kPi, ReduceRadians(7));
  EXPECT_EQ(0.0, ReduceRadians(0));
  const double reduced = ReduceRadians(1e6);
  EXPECT_GE(reduced, 0.0);
  EXPECT_LT(reduced, 2 * kPi);
}

TEST(ComplexPrimitives, AsinhSignsOnTheImaginaryAxis) {
  struct Case {
    double x, y, re, im;
  };
  // Beyond i and -i on the imaginary axis the real part takes the sign of y: 2i gives acosh 2 =
  // 1.316957897, and -2i its negative. Between them the real part is 0 and the imaginary part is
  // asin y, so 0.5i gives pi/6.
  const Case cases[] = {
      {0, 2, 1.316957897, 1.570796327},
      {0, -2, -1.316957897, -1.570796327},
      {-1, 0, -0.881373587, 0},
      {1, 1, 1.061275062, 0.6662394325},
      {-1, -1, -1.061275062, -0.6662394325},
      {0, 0.5, 0, 0.5235987756},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
    ExpectComplexNear(c.re, c.im, ComplexAsinh(MakeComplex(c.x, c.y)), 5e-10);
  }
}

TEST(ComplexPrimitives, RoundComplexRoundsEachPart) {
  bool overflow = false;
  // 1/3 is rounded to ten digits, and -2e-100 is too small and becomes 0. The tag and the reserved
  // field are set first so that the test can see them being reset.
  Value z = MakeComplex(1.0 / 3.0, -2e-100);
  z.tag = kTagMatrix;
  z.reserved = 5;
  const Value rounded = RoundComplex(z, overflow);
  EXPECT_DOUBLE_EQ(0.3333333333, rounded.re);
  EXPECT_EQ(0.0, rounded.im);
  EXPECT_EQ(kTagNumber, rounded.tag);
  EXPECT_EQ(0, rounded.reserved);
  EXPECT_FALSE(overflow);
  // The flag is shared by both calls, so its false state must be checked before this one sets it.
  // A clamped value keeps its sign.
  EXPECT_EQ(-kMax, RoundComplex(MakeComplex(1, -1e101), overflow).im);
  EXPECT_TRUE(overflow);
}

using UnaryFunction = MathResult (*)(const MathContext&, Value);

// a and b are the parts of the operand, re and im those of the result. There is no status field:
// each row must succeed, and a clamped pole or overflow counts as success with the flag set.
struct ComplexCase {
  const char* name;
  UnaryFunction function;
  double a, b;
  double re, im;
  bool overflow;
};

class ComplexFunctions : public testing::TestWithParam<ComplexCase> {};

TEST_P(ComplexFunctions, GivesTheRoundedParts) {
  const ComplexCase& c = GetParam();
  MathContext ctx;
  ctx.complex = true;
  ctx.angleMode = 0;  // complex functions ignore it: they work in radians
  const MathResult r = c.function(ctx, MakeComplex(c.a, c.b));
  ASSERT_EQ(kStatusOk, r.status);
  // EXPECT_DOUBLE_EQ allows only four units in the last place, so the function itself must have
  // rounded: an unrounded pi does not pass for 3.141592654.
  EXPECT_DOUBLE_EQ(c.re, r.x.re);
  EXPECT_DOUBLE_EQ(c.im, r.x.im);
  EXPECT_EQ(c.overflow, r.overflow);
}

// Ten to the i is cos(ln 10) + i sin(ln 10), hence the two parts of tenTo. The real part of
// reciprocalImaginary is half of what cos(pi/2) gives in doubles, 6.12e-17 / 2, beside the exact
// -0.5.
INSTANTIATE_TEST_SUITE_P(
    ComplexPowersAndLogarithms, ComplexFunctions,
    testing::Values(
        ComplexCase{"sqrtNegativeReal", SquareRoot, -4, 0, 0, 2, false},
        ComplexCase{"sqrtNegativeZeroImaginary", SquareRoot, -4, -0.0, 0, 2, false},
        ComplexCase{"sqrtImaginary", SquareRoot, 0, 2, 1, 1, false},
        ComplexCase{"square", Square, 1, 2, -3, 4, false},
        ComplexCase{"abs", AbsoluteValue, 3, 4, 5, 0, false},
        // pi/2 at ten digits leaves a cosine residue: no exact zero.
        ComplexCase{"expQuarterTurn", NaturalExp, 0, 1.570796327, -2.051034285e-10, 1, false},
        ComplexCase{"expReal", NaturalExp, 1, 0, 2.718281828, 0, false},
        // sin 0 = 0 skips e^1000 = inf, which would make 0 * inf.
        ComplexCase{"expClamps", NaturalExp, 1000, 0, kMax, 0, true},
        ComplexCase{"tenTo", CommonExp, 0, 1, -0.6682015102, 0.743980337, false},
        ComplexCase{"tenToReal", CommonExp, 2, 0, 100, 0, false},
        ComplexCase{"lnNegativeOne", NaturalLog, -1, 0, 0, 3.141592654, false},
        ComplexCase{"logNegativeTen", CommonLog, -10, 0, 1, 1.364376354, false},
        // Evaluated through the logarithm: a tiny real part remains.
        ComplexCase{"reciprocalImaginary", Reciprocal, 0, 2, 3.061616998e-17, -0.5, false},
        ComplexCase{"reciprocalReal", Reciprocal, 4, 0, 0.25, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// cosRadians gives -1 for 3.141592654 although the angle mode is 0, which shows that the mode is
// ignored. At i and -i the arctangent has poles: the infinite imaginary part is clamped with its
// sign, and the status stays good.
INSTANTIATE_TEST_SUITE_P(
    ComplexTrigonometry, ComplexFunctions,
    testing::Values(ComplexCase{"sinImaginary", Sine, 0, 1, 0, 1.175201194, false},
                    // sin 0 = 0 skips cosh 1000 = inf, which would make 0 * inf.
                    ComplexCase{"sinSkipsOverflow", Sine, 0, 1000, 0, kMax, true},
                    ComplexCase{"cosImaginary", Cosine, 0, 1, 1.543080635, 0, false},
                    ComplexCase{"cosRadians", Cosine, 3.141592654, 0, -1, 0, false},
                    ComplexCase{"tan", Tangent, 0.5, 0, 0.5463024898, 0, false},
                    ComplexCase{"tanOffAxis", Tangent, 1, 1, 0.2717525853, 1.083923327, false},
                    ComplexCase{"asin", ArcSine, 0.5, 0, 0.5235987756, 0, false},
                    ComplexCase{"asinZero", ArcSine, 0, 0, 0, 0, false},
                    ComplexCase{"asinImaginary", ArcSine, 0, 1, 0, 0.881373587, false},
                    ComplexCase{"acos", ArcCosine, 0.5, 0, 1.047197551, 0, false},
                    ComplexCase{"atan", ArcTangent, 1, 1, 1.017221968, 0.4023594781, false},
                    ComplexCase{"atanPole", ArcTangent, 0, 1, 0, kMax, true},
                    ComplexCase{"atanPoleNegative", ArcTangent, 0, -1, 0, -kMax, true}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    ComplexHyperbolic, ComplexFunctions,
    testing::Values(
        ComplexCase{"sinh", HyperbolicSine, 1, 0, 1.175201194, 0, false},
        ComplexCase{"sinhImaginary", HyperbolicSine, 0, 1.570796327, 0, 1, false},
        ComplexCase{"cosh", HyperbolicCosine, 0, 3.141592654, -1, 0, false},
        ComplexCase{"tanh", HyperbolicTangent, 0.5, 0, 0.4621171573, 0, false},
        ComplexCase{"asinhAbove", InverseHyperbolicSine, 0, 2, 1.316957897, 1.570796327, false},
        ComplexCase{"asinhBelow", InverseHyperbolicSine, 0, -2, -1.316957897, -1.570796327, false},
        ComplexCase{"acoshMinusOne", InverseHyperbolicCosine, -1, 0, 0, 3.141592654, false},
        ComplexCase{"acoshHalf", InverseHyperbolicCosine, 0.5, 0, 0, 1.047197551, false},
        // |P + Q| = 1 there; its logarithm's residue is not shown.
        ComplexCase{"acoshOnUnitSegment", InverseHyperbolicCosine, -0.9, 0, 0, 2.690565842, false},
        ComplexCase{"acoshTwo", InverseHyperbolicCosine, 2, 0, 1.316957897, 0, false},
        ComplexCase{"atanh", InverseHyperbolicTangent, 0.5, 0, 0.5493061443, 0, false},
        ComplexCase{"atanhPole", InverseHyperbolicTangent, 1, 0, kMax, 0, true},
        ComplexCase{"atanhPoleNegative", InverseHyperbolicTangent, -1, 0, -kMax, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the tangent's quotient formula meets 0/0 or inf/inf, the NaN would
// be clamped to +9.999999999E99 like an overflow; these are the sound values.
INSTANTIATE_TEST_SUITE_P(
    ComplexTangentLimits, ComplexFunctions,
    testing::Values(
        // cos 2t = -1 exactly and b = 0: a real pole, still a real result.
        ComplexCase{"tanRealPole", Tangent, 1.570796327, 0, -kMax, 0, true},
        ComplexCase{"tanhImaginaryPole", HyperbolicTangent, 0, 1.570796327, 0, -kMax, true},
        // cosh and sinh of 2000 overflow; their quotient is 1.
        ComplexCase{"tanFarAbove", Tangent, 0, 1000, 0, 1, false},
        ComplexCase{"tanFarBelow", Tangent, 2, -1000, 0, -1, false},
        ComplexCase{"tanhLarge", HyperbolicTangent, 1000, 0, 1, 0, false},
        ComplexCase{"tanhLargeNegative", HyperbolicTangent, -1000, 0.5, -1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComplexFunctionErrors, ZeroHasNoLogarithmOrReciprocal) {
  MathContext ctx;
  ctx.complex = true;
  const Value zero = MakeComplex(0, 0);
  EXPECT_EQ(kErrorMath, NaturalLog(ctx, zero).status);
  EXPECT_EQ(kErrorMath, CommonLog(ctx, zero).status);
  EXPECT_EQ(kErrorMath, Reciprocal(ctx, zero).status);
}

TEST(ComplexFunctionPower, ZeroBaseAndPrincipalValues) {
  MathContext ctx;
  ctx.complex = true;
  struct Case {
    const char* name;
    Value base, exponent;
    StatusCode status;
    double re, im;
  };
  // A zero base succeeds for the exponent 2 and fails for i and -1+5i, whose real parts are not
  // positive. i to the i is e^(-pi/2) = 0.2078795764. The root of -8 has modulus 2 at 60 degrees,
  // which is 1 + 1.732i and not -2.
  const Case cases[] = {
      {"zeroSquared", MakeComplex(0, 0), MakeComplex(2, 0), kStatusOk, 0, 0},
      {"zeroToImaginary", MakeComplex(0, 0), MakeComplex(0, 1), kErrorMath, 0, 0},
      {"zeroToNegative", MakeComplex(0, 0), MakeComplex(-1, 5), kErrorMath, 0, 0},
      {"iToTheI", MakeComplex(0, 1), MakeComplex(0, 1), kStatusOk, 0.2078795764, 0},
      {"root", MakeComplex(2, 0), MakeComplex(0.5, 0), kStatusOk, 1.414213562, 0},
      // A negative real base takes the principal branch, arg = +pi.
      {"cubeRootOfMinusEight", MakeComplex(-8, 0), MakeComplex(0.3333333333, 0), kStatusOk, 1,
       1.732050807},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MathResult r = Power(ctx, c.base, c.exponent);
    ASSERT_EQ(c.status, r.status);
    if (r.status != kStatusOk) continue;
    EXPECT_NEAR(c.re, r.x.re, 2e-9);
    EXPECT_NEAR(c.im, r.x.im, 2e-9);
  }
}

TEST(ComplexFunctionPolar, ActOnTheTwoPartsOfX) {
  MathContext ctx;
  ctx.complex = true;
  ctx.angleMode = 0;
  const Value unused = MakeDescriptor(1);  // Y is no operand in complex mode
  // X holds both coordinates, x in its real part and y in its imaginary part, and takes both
  // results: the modulus in the real part and the angle in the imaginary part.
  MathResult r = RectangularToPolar(ctx, unused, MakeComplex(-1, 0));
  ASSERT_EQ(kStatusOk, r.status);
  EXPECT_EQ(1.0, r.x.re);
  EXPECT_DOUBLE_EQ(180.0, r.x.im);
  r = PolarToRectangular(ctx, unused, MakeComplex(2, 90));
  ASSERT_EQ(kStatusOk, r.status);
  EXPECT_EQ(0.0, r.x.re);  // exact: the cosine of 90 degrees is exactly 0
  EXPECT_EQ(2.0, r.x.im);
  // The angle mode does count for polar conversions, even in complex mode: -3i lies at -90
  // degrees, which is -100 grads.
  ctx.angleMode = 2;
  r = RectangularToPolar(ctx, unused, MakeComplex(0, -3));
  EXPECT_EQ(3.0, r.x.re);
  EXPECT_DOUBLE_EQ(-100.0, r.x.im);
}

}  // namespace
}  // namespace quillix
