#pragma once

// The real functions behind the function keys, of X or of Y and X, each turning to its complex
// formula in complex mode (math/complex_functions.h).

#include "math/math_types.h"

namespace quillix {

// One-operand functions of X. Each switches to its complex formula when
// ctx.complex is set and the function has one. A matrix descriptor operand is
// status 1 (Reciprocal included: the matrix inverse is the caller's).
MathResult SquareRoot(const MathContext& ctx, Value x);
MathResult Square(const MathContext& ctx, Value x);
MathResult NaturalExp(const MathContext& ctx, Value x);
MathResult NaturalLog(const MathContext& ctx, Value x);
MathResult CommonExp(const MathContext& ctx, Value x);
MathResult CommonLog(const MathContext& ctx, Value x);
MathResult Reciprocal(const MathContext& ctx, Value x);
MathResult AbsoluteValue(const MathContext& ctx, Value x);
MathResult IntegerPartOf(const MathContext& ctx, Value x);     // INT
MathResult FractionalPartOf(const MathContext& ctx, Value x);  // FRAC
MathResult RoundToDisplay(const MathContext& ctx, Value x);    // RND
MathResult Sine(const MathContext& ctx, Value x);
MathResult Cosine(const MathContext& ctx, Value x);
MathResult Tangent(const MathContext& ctx, Value x);
MathResult ArcSine(const MathContext& ctx, Value x);
MathResult ArcCosine(const MathContext& ctx, Value x);
MathResult ArcTangent(const MathContext& ctx, Value x);
MathResult HyperbolicSine(const MathContext& ctx, Value x);
MathResult HyperbolicCosine(const MathContext& ctx, Value x);
MathResult HyperbolicTangent(const MathContext& ctx, Value x);
MathResult InverseHyperbolicSine(const MathContext& ctx, Value x);
MathResult InverseHyperbolicCosine(const MathContext& ctx, Value x);
MathResult InverseHyperbolicTangent(const MathContext& ctx, Value x);
MathResult ToHoursMinutesSeconds(const MathContext& ctx, Value x);  // ->H.MS
MathResult ToHours(const MathContext& ctx, Value x);                // ->H
MathResult ToRadians(const MathContext& ctx, Value x);
MathResult ToDegrees(const MathContext& ctx, Value x);

// Two-operand functions of Y and X.
MathResult Power(const MathContext& ctx, Value y, Value x);          // y^x
MathResult Percent(const MathContext& ctx, Value y, Value x);        // %
MathResult PercentChange(const MathContext& ctx, Value y, Value x);  // delta %

// Polar and rectangular conversions: in real mode r or x is X and theta or y
// is Y, and the result fills both `x` and `y`; in complex mode they act on the
// two parts of X and only `x` is meaningful.
MathResult PolarToRectangular(const MathContext& ctx, Value y, Value x);
MathResult RectangularToPolar(const MathContext& ctx, Value y, Value x);

// The pi key's value, 3.141592654.
Value PiValue();

// Angle helpers shared with statistics and matrices.
double RadiansToAngleUnits(int angleMode, double radians);

}  // namespace quillix
