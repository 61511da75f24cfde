#include "math/trigonometry.h"

#include <cmath>

#include "math/complex_functions.h"
#include "math/real_functions.h"
#include "math/result_builders.h"

namespace quillix {
namespace {

constexpr int kDegrees = 0;
constexpr int kRadians = 1;
constexpr int kGrads = 2;
constexpr double kPi = 3.1415926535897931;
constexpr double kDegreesPerRadian = 57.295779513082323;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kGradsPerRadian = 63.661977236758138;
constexpr double kTangentPole = 1e100;

struct AngleUnit {
  double period;
  double inversePeriod;
  double radiansPerUnit;
};

// Indexed by the angle mode.
constexpr AngleUnit kAngleUnits[] = {
    {360.0, 0.0027777777777777779, kRadiansPerDegree},
    {6.2831853071795862, 0.15915494309189535, 1.0},
    {400.0, 0.0025, 0.015707963267948967},
};

const AngleUnit& UnitOf(int angleMode) {
  return kAngleUnits[angleMode];
}

// The position of the angle within a half turn, in DEG and GRAD only: there
// the multiples of a quarter turn are exact, and the library sine of their
// inexact radian equivalents would leave residues such as 1.2E-16.
bool HasExactQuarterTurns(int angleMode) {
  return angleMode != kRadians;
}
double WithinHalfTurn(int angleMode, double angle) {
  return std::fmod(std::fabs(angle), UnitOf(angleMode).period * 0.5);
}
bool IsWholeHalfTurn(int angleMode, double angle) {
  return HasExactQuarterTurns(angleMode) && WithinHalfTurn(angleMode, angle) == 0.0;
}
bool IsOddQuarterTurn(int angleMode, double angle) {
  return HasExactQuarterTurns(angleMode) &&
         WithinHalfTurn(angleMode, angle) == UnitOf(angleMode).period * 0.25;
}

// Reducing to one period before converting keeps large angles in DEG and
// GRAD from losing their digits in the multiplication by pi/180.
double ToReducedRadians(int angleMode, double angle) {
  const AngleUnit& unit = UnitOf(angleMode);
  const double reduced = angle - unit.period * std::floor(angle * unit.inversePeriod);
  return reduced * unit.radiansPerUnit;
}

double SineInUnits(int angleMode, double angle) {
  if (IsWholeHalfTurn(angleMode, angle)) return 0.0;
  return std::sin(ToReducedRadians(angleMode, angle));
}

double CosineInUnits(int angleMode, double angle) {
  if (IsOddQuarterTurn(angleMode, angle)) return 0.0;
  return std::cos(ToReducedRadians(angleMode, angle));
}

// The pole is clamped whatever the sign of the angle; the whole half turns
// get no exact zero, so TAN 180 shows the library's residue.
double TangentInUnits(int angleMode, double angle) {
  if (IsOddQuarterTurn(angleMode, angle)) return kTangentPole;
  return std::tan(ToReducedRadians(angleMode, angle));
}

MathResult AngleResult(int angleMode, double radians) {
  return RealResult(RadiansToAngleUnits(angleMode, radians));
}

}  // namespace

double SinInAngleMode(int angleMode, double angle, bool& overflow) {
  return RoundToTenDigits(SineInUnits(angleMode, angle), overflow);
}

double CosInAngleMode(int angleMode, double angle, bool& overflow) {
  return RoundToTenDigits(CosineInUnits(angleMode, angle), overflow);
}

double RadiansToAngleUnits(int angleMode, double radians) {
  switch (angleMode) {
    case kDegrees:
      return radians * kDegreesPerRadian;
    case kGrads:
      return radians * kGradsPerRadian;
    default:
      return radians;
  }
}

MathResult Sine(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexSine(x);
  return RealResult(SineInUnits(ctx.angleMode, x.re));
}

MathResult Cosine(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexCosine(x);
  return RealResult(CosineInUnits(ctx.angleMode, x.re));
}

MathResult Tangent(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexTangent(x);
  return RealResult(TangentInUnits(ctx.angleMode, x.re));
}

MathResult ArcSine(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexArcSine(x);
  if (std::fabs(x.re) > 1.0) return Failure(kErrorMath);
  return AngleResult(ctx.angleMode, std::asin(x.re));
}

MathResult ArcCosine(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexArcCosine(x);
  if (std::fabs(x.re) > 1.0) return Failure(kErrorMath);
  return AngleResult(ctx.angleMode, std::acos(x.re));
}

MathResult ArcTangent(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexArcTangent(x);
  return AngleResult(ctx.angleMode, std::atan(x.re));
}

// Independent of the angle mode; the imaginary part rides along.
MathResult ToRadians(const MathContext&, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  return RealResult(x.re * kRadiansPerDegree, x.im);
}

MathResult ToDegrees(const MathContext&, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  return RealResult(x.re * kDegreesPerRadian, x.im);
}

Value PiValue() {
  bool overflow = false;
  return MakeNumber(RoundToTenDigits(kPi, overflow));
}

}  // namespace quillix
