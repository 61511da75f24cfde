#pragma once

// Complex primitives on Values used as complex numbers (re, im; tag 0): arithmetic, modulus
// and argument, square root, logarithms, asinh, and the ten-digit rounding of each part.

#include "base/value.h"

namespace quillix {

Value MakeComplex(double re, double im);
Value ComplexAdd(Value z1, Value z2);
Value ComplexMultiply(Value z1, Value z2);
Value ComplexDivide(Value z1, Value z2);  // the caller rejects a zero divisor
double ComplexModulus(double x, double y);
double ComplexArgument(double x, double y);
Value ComplexSqrt(Value z);
// False for z = 0, the one point without a logarithm.
bool ComplexLn(Value z, Value& result);
bool ComplexLog10(Value z, Value& result);
double ReduceRadians(double t);
Value ComplexAsinh(Value z);
// Ten-digit rounding of each part; clamping sets `overflow`.
Value RoundComplex(Value z, bool& overflow);

}  // namespace quillix
