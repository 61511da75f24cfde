#pragma once

// The complex-mode meanings of the function keys: roots, powers, exponentials and logarithms,
// and the circular and hyperbolic functions with their inverses.

#include "math/math_types.h"

namespace quillix {

// Each takes X (and Y for the power) as a complex number, works in radians
// whatever the angle mode, and returns a rounded result or status 0.
// Descriptors are rejected by the callers.
MathResult ComplexSquareRoot(Value z);
MathResult ComplexSquare(Value z);
MathResult ComplexAbsolute(Value z);
MathResult ComplexExponential(Value z);
MathResult ComplexCommonExponential(Value z);
MathResult ComplexNaturalLog(Value z);
MathResult ComplexCommonLog(Value z);
MathResult ComplexReciprocal(Value z);
MathResult ComplexPower(Value base, Value exponent);
MathResult ComplexSine(Value z);
MathResult ComplexCosine(Value z);
MathResult ComplexTangent(Value z);
MathResult ComplexArcSine(Value z);
MathResult ComplexArcCosine(Value z);
MathResult ComplexArcTangent(Value z);
MathResult ComplexHyperbolicSine(Value z);
MathResult ComplexHyperbolicCosine(Value z);
MathResult ComplexHyperbolicTangent(Value z);
MathResult ComplexInverseHyperbolicSine(Value z);
MathResult ComplexInverseHyperbolicCosine(Value z);
MathResult ComplexInverseHyperbolicTangent(Value z);

}  // namespace quillix
