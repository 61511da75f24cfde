#include <cmath>

#include "math/complex.h"
#include "math/real_functions.h"
#include "math/result_builders.h"
#include "math/trigonometry.h"

namespace quillix {
namespace {

struct Pair {
  double first;
  double second;
};

// (r cos theta, r sin theta); the factors are rounded first so that the
// exact zeros of DEG and GRAD give exact coordinates, e.g. (2, 90) -> (0, 2).
Pair ToRectangular(int angleMode, double radius, double angle, bool& overflow) {
  return {radius * CosInAngleMode(angleMode, angle, overflow),
          radius * SinInAngleMode(angleMode, angle, overflow)};
}

Pair ToPolar(int angleMode, double x, double y) {
  const double theta = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
  return {ComplexModulus(x, y), RadiansToAngleUnits(angleMode, theta)};
}

// Real mode: the pair lives in X (first) and Y (second).
MathResult StackPair(Pair p) {
  MathResult result;
  result.x = MakeNumber(RoundToTenDigits(p.first, result.overflow));
  result.y = MakeNumber(RoundToTenDigits(p.second, result.overflow));
  return result;
}

// Complex mode: the pair lives in the two parts of X.
MathResult ComplexPair(Pair p) {
  return ComplexResult(MakeComplex(p.first, p.second));
}

}  // namespace

// The sine and cosine are within [-1, 1] and never clamp.
MathResult PolarToRectangular(const MathContext& ctx, Value y, Value x) {
  bool cannotOverflow = false;
  if (ctx.complex) {
    if (IsDescriptor(x)) return Failure(kErrorDescriptor);
    return ComplexPair(ToRectangular(ctx.angleMode, x.re, x.im, cannotOverflow));
  }
  if (AnyDescriptor(y, x)) return Failure(kErrorDescriptor);
  return StackPair(ToRectangular(ctx.angleMode, x.re, y.re, cannotOverflow));
}

MathResult RectangularToPolar(const MathContext& ctx, Value y, Value x) {
  if (ctx.complex) {
    if (IsDescriptor(x)) return Failure(kErrorDescriptor);
    return ComplexPair(ToPolar(ctx.angleMode, x.re, x.im));
  }
  if (AnyDescriptor(y, x)) return Failure(kErrorDescriptor);
  return StackPair(ToPolar(ctx.angleMode, x.re, y.re));
}

}  // namespace quillix
