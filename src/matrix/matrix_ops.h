#pragma once

#include "math/math_types.h"

namespace quillix {

struct MachineState;

// CHS of a descriptor: every element changes sign and the LU factors are gone.
void NegateMatrix(MachineState& m, int matrix);

// + - x / with a descriptor operand; op is 0 add, 1 subtract, 2 multiply,
// 3 divide.
MathResult MatrixArithmetic(int op, Value y, Value x);

}  // namespace quillix
