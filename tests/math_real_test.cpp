/*
 * Checks the real-number functions against ten-digit results. Tables pair operands with what must
 * come back in the MathResult, such as the value, the status and the overflow flag. One-operand
 * rows that succeed run through MathRealUnary, while domain errors, two-operand functions, display
 * rounding and polar conversions have their own loops. Some tests switch the context to complex,
 * to show which functions work on the real part alone and that descriptors are refused in both
 * modes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/rounding.h"
#include "base/status.h"
#include "core/state.h"
#include "math/real_functions.h"

namespace quillix {
namespace {

// Values for the context's angleMode. A right angle is 90, pi/2 or 100 in these units.
constexpr int kDeg = 0;
constexpr int kRad = 1;
constexpr int kGrad = 2;

using UnaryFunction = MathResult (*)(const MathContext&, Value);
using BinaryFunction = MathResult (*)(const MathContext&, Value, Value);

MathContext RealContext(int angleMode = kDeg) {
  MathContext ctx;
  ctx.angleMode = angleMode;
  return ctx;
}

MathContext ComplexContext(int angleMode = kDeg) {
  MathContext ctx = RealContext(angleMode);
  ctx.complex = true;
  return ctx;
}

// The angle mode matters to the circular functions; powers, logarithms and hyperbolic rows carry
// kDeg although their results depend on no angle unit. A clamped row expects the limit itself
// together with the overflow flag.
struct UnaryCase {
  const char* name;
  UnaryFunction function;
  int angleMode;
  double x;
  double expected;
  bool overflow;
};

class MathRealUnary : public testing::TestWithParam<UnaryCase> {};

// Clamping is no error: the status must be good in every row, and the flag tells a clamped result
// from an ordinary one.
TEST_P(MathRealUnary, GivesTheTenDigitResult) {
  const UnaryCase& c = GetParam();
  const MathResult r = c.function(RealContext(c.angleMode), MakeNumber(c.x));
  ASSERT_EQ(kStatusOk, r.status);
  EXPECT_DOUBLE_EQ(c.expected, r.x.re);
  EXPECT_EQ(0.0, r.x.im);
  EXPECT_EQ(kTagNumber, r.x.tag);
  EXPECT_EQ(c.overflow, r.overflow);
}

// The limits are those of the ten-digit range, not of a double: 1e60 squared is 1e120, which a
// double holds, but it is clamped. e^231 is about 2e100 and just over the limit; e^-300, about
// 5e-131, becomes 0 without the flag.
INSTANTIATE_TEST_SUITE_P(
    MathPowersAndLogarithms, MathRealUnary,
    testing::Values(UnaryCase{"sqrt", SquareRoot, kDeg, 2, 1.414213562, false},
                    UnaryCase{"sqrt0", SquareRoot, kDeg, 0, 0, false},
                    UnaryCase{"square", Square, kDeg, -1.5, 2.25, false},
                    UnaryCase{"squareClamps", Square, kDeg, 1e60, kMaxMagnitude, true},
                    UnaryCase{"exp", NaturalExp, kDeg, 1, 2.718281828, false},
                    UnaryCase{"expFlushes", NaturalExp, kDeg, -300, 0, false},
                    UnaryCase{"expClamps", NaturalExp, kDeg, 231, kMaxMagnitude, true},
                    UnaryCase{"ln", NaturalLog, kDeg, 10, 2.302585093, false},
                    UnaryCase{"tenTo", CommonExp, kDeg, -3, 0.001, false},
                    UnaryCase{"tenToClamps", CommonExp, kDeg, 100, kMaxMagnitude, true},
                    UnaryCase{"log", CommonLog, kDeg, 2, 0.3010299957, false},
                    UnaryCase{"logExact", CommonLog, kDeg, 1000, 3, false},
                    UnaryCase{"reciprocal", Reciprocal, kDeg, 3, 0.3333333333, false},
                    UnaryCase{"reciprocalNegative", Reciprocal, kDeg, -8, -0.125, false},
                    UnaryCase{"abs", AbsoluteValue, kDeg, -2.5, 2.5, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The integer part is cut toward zero and the fraction keeps the sign, so the two add up to the
// argument: -2.7 gives -2 and -0.7, not -3 and 0.3.
INSTANTIATE_TEST_SUITE_P(
    MathNumberParts, MathRealUnary,
    testing::Values(UnaryCase{"intNegative", IntegerPartOf, kDeg, -2.7, -2, false},
                    UnaryCase{"fracNegative", FractionalPartOf, kDeg, -2.7, -0.7, false},
                    // The binary noise of 123456.7891 - 123456 is removed.
                    UnaryCase{"fracClean", FractionalPartOf, kDeg, 123456.7891, 0.7891, false},
                    // A plain subtraction would show 0.8910000001 at ten digits.
                    UnaryCase{"fracLargeIntegerPart", FractionalPartOf, kDeg, 1234567.891, 0.891,
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

// In degrees and grads, sine and cosine must be exactly 0 at their zeros, where a library call on
// the converted angle can leave about 1e-16. 1.8e12 degrees is 5e9 full turns. Radians get no such
// treatment: 3.141592654 lies 4.1e-10 above pi, and the sine shows this difference with a negative
// sign. The tangent clamps to the positive limit at -90 degrees as well as at 90.
INSTANTIATE_TEST_SUITE_P(
    MathCircular, MathRealUnary,
    testing::Values(UnaryCase{"sinDeg30", Sine, kDeg, 30, 0.5, false},
                    UnaryCase{"sinDeg180", Sine, kDeg, 180, 0, false},
                    UnaryCase{"sinDegMinus180", Sine, kDeg, -180, 0, false},
                    UnaryCase{"sinDeg360", Sine, kDeg, 360, 0, false},
                    UnaryCase{"sinDegHuge", Sine, kDeg, 1.8e12, 0, false},
                    UnaryCase{"sinDegMinus30", Sine, kDeg, -30, -0.5, false},
                    UnaryCase{"cosDeg90", Cosine, kDeg, 90, 0, false},
                    UnaryCase{"cosDeg270", Cosine, kDeg, 270, 0, false},
                    UnaryCase{"cosDegMinus90", Cosine, kDeg, -90, 0, false},
                    UnaryCase{"cosDeg60", Cosine, kDeg, 60, 0.5, false},
                    UnaryCase{"tanDeg45", Tangent, kDeg, 45, 1, false},
                    UnaryCase{"tanDeg90Pole", Tangent, kDeg, 90, kMaxMagnitude, true},
                    UnaryCase{"tanDegMinus90Pole", Tangent, kDeg, -90, kMaxMagnitude, true},
                    // No exact zero at the whole half turns of the tangent.
                    UnaryCase{"tanDeg180", Tangent, kDeg, 180, -1.224646799e-16, false},
                    UnaryCase{"sinRadPi", Sine, kRad, 3.141592654, -4.10206857e-10, false},
                    UnaryCase{"cosRadMinusPi", Cosine, kRad, -3.141592654, -1, false},
                    UnaryCase{"sinGrad200", Sine, kGrad, 200, 0, false},
                    UnaryCase{"sinGrad100", Sine, kGrad, 100, 1, false},
                    UnaryCase{"cosGrad100", Cosine, kGrad, 100, 0, false},
                    UnaryCase{"cosGrad300", Cosine, kGrad, 300, 0, false},
                    UnaryCase{"tanGrad100Pole", Tangent, kGrad, 100, kMaxMagnitude, true},
                    UnaryCase{"asinDeg1", ArcSine, kDeg, 1, 90, false},
                    UnaryCase{"asinDegHalf", ArcSine, kDeg, 0.5, 30, false},
                    UnaryCase{"asinRad1", ArcSine, kRad, 1, 1.570796327, false},
                    UnaryCase{"acosGrad0", ArcCosine, kGrad, 0, 100, false},
                    UnaryCase{"acosDegMinus1", ArcCosine, kDeg, -1, 180, false},
                    UnaryCase{"atanDeg1", ArcTangent, kDeg, 1, 45, false},
                    UnaryCase{"atanDegHuge", ArcTangent, kDeg, 9.999999999e99, 90, false}),
    [](const auto& info) { return std::string(info.param.name); });

// asinhTiny would lose digits if 1e-12 were added to 1 before the logarithm, and asinhHuge would
// overflow if 1e200 were squared; ln 2 + 200 ln 10 = 461.2101658 is expected. The poles of atanh
// at 1 and -1 are clamped with their sign. The sinh of 300, near 1e130, still fits a double but
// not the ten-digit range.
INSTANTIATE_TEST_SUITE_P(
    MathHyperbolic, MathRealUnary,
    testing::Values(
        UnaryCase{"sinh", HyperbolicSine, kDeg, 1, 1.175201194, false},
        UnaryCase{"sinhClamps", HyperbolicSine, kDeg, 300, kMaxMagnitude, true},
        UnaryCase{"sinhClampsNegative", HyperbolicSine, kDeg, -300, -kMaxMagnitude, true},
        UnaryCase{"cosh", HyperbolicCosine, kDeg, 1, 1.543080635, false},
        UnaryCase{"tanh", HyperbolicTangent, kDeg, 0.5, 0.4621171573, false},
        UnaryCase{"asinh", InverseHyperbolicSine, kDeg, 1, 0.881373587, false},
        UnaryCase{"asinhNegative", InverseHyperbolicSine, kDeg, -1, -0.881373587, false},
        UnaryCase{"asinhZero", InverseHyperbolicSine, kDeg, 0, 0, false},
        UnaryCase{"asinhTiny", InverseHyperbolicSine, kDeg, 1e-12, 1e-12, false},
        UnaryCase{"asinhHuge", InverseHyperbolicSine, kDeg, 1e200, 461.2101658, false},
        UnaryCase{"atanhTiny", InverseHyperbolicTangent, kDeg, -2e-11, -2e-11, false},
        UnaryCase{"acosh", InverseHyperbolicCosine, kDeg, 2, 1.316957897, false},
        UnaryCase{"acoshOne", InverseHyperbolicCosine, kDeg, 1, 0, false},
        UnaryCase{"atanh", InverseHyperbolicTangent, kDeg, 0.5, 0.5493061443, false},
        UnaryCase{"atanhPole", InverseHyperbolicTangent, kDeg, 1, kMaxMagnitude, true},
        UnaryCase{"atanhPoleNegative", InverseHyperbolicTangent, kDeg, -1, -kMaxMagnitude, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Times are written as hours, a point, two digits of minutes and two of seconds. 1.2575 h is 1 h
// 15.45 min, thus 15 min 27 s, written 1.1527; 0.0036 is 36 s or 0.01 h. Minutes over 59 are
// accepted on the way back: 1.75 is 1 h 75 min = 2.25 h. ToRadians and ToDegrees run in other
// angle modes and must ignore them.
INSTANTIATE_TEST_SUITE_P(
    MathConversions, MathRealUnary,
    testing::Values(
        UnaryCase{"toRadians", ToRadians, kGrad, 180, 3.141592654, false},
        UnaryCase{"toDegrees", ToDegrees, kRad, 3.141592654, 180, false},
        UnaryCase{"hms", ToHoursMinutesSeconds, kDeg, 1.5, 1.3, false},
        UnaryCase{"hmsNegative", ToHoursMinutesSeconds, kDeg, -1.5, -1.3, false},
        UnaryCase{"hmsSeconds", ToHoursMinutesSeconds, kDeg, 1.2575, 1.1527, false},
        // 59.9999964 s round to a minute, and 60 min to an hour.
        UnaryCase{"hmsCarriesTwice", ToHoursMinutesSeconds, kDeg, 2.999999999, 3, false},
        UnaryCase{"hmsCarriesSeconds", ToHoursMinutesSeconds, kDeg, 1.499999999, 1.3, false},
        UnaryCase{"hours", ToHours, kDeg, 1.3, 1.5, false},
        UnaryCase{"hoursNegative", ToHours, kDeg, -1.3, -1.5, false},
        UnaryCase{"hoursSeconds", ToHours, kDeg, 1.1527, 1.2575, false},
        UnaryCase{"hoursThirtySixSeconds", ToHours, kDeg, 0.0036, 0.01, false},
        UnaryCase{"hoursUncheckedDigits", ToHours, kDeg, 1.75, 2.25, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  UnaryFunction function;
  double x;
};

TEST(MathRealErrors, DomainErrorsAreStatusZero) {
  // The arguments lie outside the domain, some of them by very little. The end points sqrt 0, asin
  // 1, acos -1, acosh 1 and atanh 1 give results and stand in the tables above.
  const ErrorCase cases[] = {
      {"sqrt", SquareRoot, -1e-99},
      {"ln0", NaturalLog, 0},
      {"lnNegative", NaturalLog, -1},
      {"log0", CommonLog, 0},
      {"reciprocal0", Reciprocal, 0},
      {"asin", ArcSine, 1.000000001},
      {"acos", ArcCosine, -1.5},
      {"acosh", InverseHyperbolicCosine, 0.999999999},
      {"atanh", InverseHyperbolicTangent, -1.000000001},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kErrorMath, c.function(RealContext(), MakeNumber(c.x)).status);
  }
}

// y comes before x, as in the functions' parameters: Power raises y to x, so -8 and 3 give -512.
// In rows with an error status, `expected` and `overflow` are not read.
struct BinaryCase {
  const char* name;
  BinaryFunction function;
  double y;
  double x;
  StatusCode status;
  double expected;
  bool overflow;
};

TEST(MathRealBinary, PowerAndPercentages) {
  // Percent is y*x/100, and PercentChange is (x-y)/y*100: from 50 to 75 is 50. A change from 0
  // would divide by zero and is an error. -8 to the 0.3333333333 fails here because the exponent
  // is no integer, though complex mode has a value for it.
  const BinaryCase cases[] = {
      {"negativeBaseOddPower", Power, -8, 3, kStatusOk, -512, false},
      {"negativeBaseEvenPower", Power, -2, -2, kStatusOk, 0.25, false},
      {"negativeBaseFraction", Power, -8, 0.3333333333, kErrorMath, 0, false},
      {"zeroToZero", Power, 0, 0, kErrorMath, 0, false},
      {"zeroToNegative", Power, 0, -1, kErrorMath, 0, false},
      {"zeroSquared", Power, 0, 2, kStatusOk, 0, false},
      {"root", Power, 2, 0.5, kStatusOk, 1.414213562, false},
      {"powerClamps", Power, 10, 100, kStatusOk, kMaxMagnitude, true},
      {"percent", Percent, 200, 15, kStatusOk, 30, false},
      {"percentChange", PercentChange, 50, 75, kStatusOk, 50, false},
      {"percentChangeFromZero", PercentChange, 0, 5, kErrorMath, 0, false},
      // 1.0000000001 - 1 in binary is 1.0000000827E-10; the change must not
      // show that noise.
      {"percentChangeTiny", PercentChange, 1, 1.0000000001, kStatusOk, 1e-8, false},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MathResult r = c.function(RealContext(), MakeNumber(c.y), MakeNumber(c.x));
    ASSERT_EQ(c.status, r.status);
    if (r.status != kStatusOk) continue;
    EXPECT_DOUBLE_EQ(c.expected, r.x.re);
    EXPECT_EQ(c.overflow, r.overflow);
  }
}

TEST(MathRealDescriptors, EveryOperandIsChecked) {
  // A new function must be added to this list by hand, or its descriptor check goes untested here.
  const UnaryFunction unary[] = {
      SquareRoot,
      Square,
      NaturalExp,
      NaturalLog,
      CommonExp,
      CommonLog,
      Reciprocal,
      AbsoluteValue,
      IntegerPartOf,
      FractionalPartOf,
      RoundToDisplay,
      Sine,
      Cosine,
      Tangent,
      ArcSine,
      ArcCosine,
      ArcTangent,
      HyperbolicSine,
      HyperbolicCosine,
      HyperbolicTangent,
      InverseHyperbolicSine,
      InverseHyperbolicCosine,
      InverseHyperbolicTangent,
      ToHoursMinutesSeconds,
      ToHours,
      ToRadians,
      ToDegrees,
  };
  const BinaryFunction binary[] = {Power, Percent, PercentChange, PolarToRectangular,
                                   RectangularToPolar};
  const Value matrix = MakeDescriptor(0);
  const Value two = MakeNumber(2);
  for (const MathContext& ctx : {RealContext(), ComplexContext()}) {
    for (UnaryFunction f : unary) EXPECT_EQ(kErrorDescriptor, f(ctx, matrix).status);
    for (BinaryFunction f : binary) EXPECT_EQ(kErrorDescriptor, f(ctx, two, matrix).status);
  }
  // A descriptor in Y is tried in real mode only, because in complex mode the polar conversions
  // take both parts from X and ignore Y.
  for (BinaryFunction f : binary) {
    EXPECT_EQ(kErrorDescriptor, f(RealContext(), matrix, two).status);
  }
}

// The functions of the real part leave X's imaginary part in place, also in
// complex mode.
TEST(MathRealComplexMode, RealPartFunctionsKeepTheImaginaryPart) {
  // The second argument of MakeNumber is the imaginary part. Y has 3 and X has 7, so the results
  // show whose part is kept.
  const Value y = MakeNumber(50, 3);
  const Value x = MakeNumber(-1.5, 7);
  struct Case {
    const char* name;
    MathResult result;
    double expectedRe;
  };
  const MathContext ctx = ComplexContext();
  // The functions run while the table is built; a bad status is seen only in the loop. The percent
  // change is (-1.5-50)/50*100 = -103, from the real parts alone.
  const Case cases[] = {
      {"percent", Percent(ctx, y, x), -0.75},
      {"percentChange", PercentChange(ctx, y, x), -103},
      {"int", IntegerPartOf(ctx, x), -1},
      {"frac", FractionalPartOf(ctx, x), -0.5},
      {"hms", ToHoursMinutesSeconds(ctx, x), -1.3},
      {"hours", ToHours(ctx, MakeNumber(-1.3, 7)), -1.5},
      {"toRadians", ToRadians(ctx, MakeNumber(180, 7)), 3.141592654},
      {"toDegrees", ToDegrees(ctx, MakeNumber(3.141592654, 7)), 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(kStatusOk, c.result.status);
    EXPECT_DOUBLE_EQ(c.expectedRe, c.result.x.re);
    EXPECT_EQ(7.0, c.result.x.im);
  }
}

struct RoundCase {
  const char* name;
  int mode;
  int digits;
  int separatorSwap;
  double x;
  double expected;
};

TEST(MathRealRound, GivesTheShownValue) {
  // The result must be the number that the display format would show. fix0 takes 0.5 to 1, so a
  // half is rounded up and not to even. sci2 keeps one digit before the point and two after:
  // 123.456 is 1.23E2 = 123. eng2 turns 12345 into 12.3E3 = 12300. Swapped separators must not
  // change the value.
  const RoundCase cases[] = {
      {"fix2", kModeFix, 2, 0, 1.23456, 1.23},
      {"fix2Negative", kModeFix, 2, 0, -1.23456, -1.23},
      {"fix2TooSmallIsZero", kModeFix, 2, 0, 0.0004, 0},
      {"fix0RoundsUp", kModeFix, 0, 0, 0.5, 1},
      {"fix0TooSmallIsZero", kModeFix, 0, 0, 0.4, 0},
      {"fix4Grouped", kModeFix, 4, 0, 1234567.891, 1234567.891},
      {"fix2Swapped", kModeFix, 2, 1, 1234.5678, 1234.57},
      {"sci2", kModeSci, 2, 0, 123.456, 123},
      {"sci2Small", kModeSci, 2, 0, 0.00012345, 0.000123},
      // Read as one decimal number: 9E5 exactly, not 899999.99999999988.
      {"sci0", kModeSci, 0, 0, 920136.3068, 900000},
      {"sci0Large", kModeSci, 0, 0, 4.158083024e25, 4e25},
      {"eng2", kModeEng, 2, 0, 12345, 12300},
      {"eng2Small", kModeEng, 2, 0, 0.001, 0.001},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Complex mode and an imaginary part of 5 show that rounding drops this part, where the
    // functions of the real part keep it.
    MathContext ctx = ComplexContext();
    ctx.display = DisplayFormat{c.mode, c.digits, c.separatorSwap};
    const MathResult r = RoundToDisplay(ctx, MakeNumber(c.x, 5));
    ASSERT_EQ(kStatusOk, r.status);
    EXPECT_EQ(c.expected, r.x.re);  // exactly the double of the shown digits
    EXPECT_EQ(0.0, r.x.im);
  }
}

// In polar form y is the angle and x the modulus; in rectangular form they are the coordinates.
// This holds for operands and results alike.
struct PolarCase {
  const char* name;
  BinaryFunction function;
  int angleMode;
  double y;
  double x;
  double expectedY;
  double expectedX;
  bool overflow;
};

TEST(MathRealPolar, ConvertsXAndY) {
  // Angle 30 and modulus 1 give y = 0.5 and x = 0.8660254038. 200 grads are half a turn, so y must
  // be exactly 0. In toPolarClamps the modulus is 9e99 times the root of 2, about 1.27e100: it is
  // clamped, and the angle stays 45.
  const PolarCase cases[] = {
      {"toRectangularExact", PolarToRectangular, kDeg, 90, 2, 2, 0, false},
      {"toRectangular", PolarToRectangular, kDeg, 30, 1, 0.5, 0.8660254038, false},
      {"toRectangularGrad", PolarToRectangular, kGrad, 200, 3, 0, -3, false},
      {"toPolarOrigin", RectangularToPolar, kDeg, 0, 0, 0, 0, false},
      {"toPolarNegativeAxis", RectangularToPolar, kDeg, 0, -1, 180, 1, false},
      {"toPolarRad", RectangularToPolar, kRad, 4, 3, 0.927295218, 5, false},
      {"toPolarGrad", RectangularToPolar, kGrad, 1, 0, 100, 1, false},
      {"toPolarClamps", RectangularToPolar, kDeg, 9e99, 9e99, 45, kMaxMagnitude, true},
  };
  for (const PolarCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MathResult r = c.function(RealContext(c.angleMode), MakeNumber(c.y), MakeNumber(c.x));
    ASSERT_EQ(kStatusOk, r.status);
    EXPECT_DOUBLE_EQ(c.expectedX, r.x.re);
    EXPECT_DOUBLE_EQ(c.expectedY, r.y.re);
    EXPECT_EQ(0.0, r.x.im);
    EXPECT_EQ(0.0, r.y.im);
    EXPECT_EQ(c.overflow, r.overflow);
  }
}

TEST(MathRealConstants, PiAndAngleUnits) {
  // PiValue is already rounded to ten digits. RadiansToAngleUnits is given pi as a full double
  // instead, and for radians it hands its argument back unchanged.
  EXPECT_DOUBLE_EQ(3.141592654, PiValue().re);
  EXPECT_DOUBLE_EQ(180.0, RadiansToAngleUnits(kDeg, 3.1415926535897931));
  EXPECT_DOUBLE_EQ(200.0, RadiansToAngleUnits(kGrad, 3.1415926535897931));
  EXPECT_EQ(0.5, RadiansToAngleUnits(kRad, 0.5));
}

}  // namespace
}  // namespace quillix
