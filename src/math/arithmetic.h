// The four arithmetic operations on two numbers, real or complex; matrix
// descriptors are refused here and handled by the matrix keys.
#pragma once

#include "base/value.h"
#include "math/math_types.h"

namespace quillix {

enum class ArithmeticOperation { Add, Subtract, Multiply, Divide };

// y op x; complexFlag is flag 8. The result is rounded to ten digits.
MathResult Arithmetic(ArithmeticOperation op, Value y, Value x, bool complexFlag);

// Arithmetic outside complex mode, for two numbers (no matrix descriptor):
// what a step bound to one operation calls without choosing it again.
MathResult RealSum(Value y, Value x);
MathResult RealDifference(Value y, Value x);
MathResult RealProduct(Value y, Value x);
MathResult RealQuotient(Value y, Value x);

MathResult ArithmeticAdd(Value y, Value x, bool complexFlag);
MathResult ArithmeticSubtract(Value y, Value x, bool complexFlag);
MathResult ArithmeticMultiply(Value y, Value x, bool complexFlag);
MathResult ArithmeticDivide(Value y, Value x, bool complexFlag);

}  // namespace quillix
