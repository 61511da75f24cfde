#pragma once

// Matrix arithmetic: CHS, + - x with descriptors, division by a number, transpose(Y) x X and the
// residual. Dividing by a matrix is linear_systems.h's.

#include "matrix/matrix_block.h"
#include "matrix/matrix_operation.h"

namespace quillix {

// CHS of a descriptor: every element changes sign and the LU factors are gone.
void NegateMatrix(MatrixBlock& b);

// The arithmetic keys with a descriptor in Y or X (or both). The result goes
// into `result`, which may be an operand except in a product of two matrices.
MatrixOutcome MatrixAdd(MatrixSet matrices, int result, Value y, Value x);
MatrixOutcome MatrixSubtract(MatrixSet matrices, int result, Value y, Value x);
MatrixOutcome MatrixMultiply(MatrixSet matrices, int result, Value y, Value x);
// A matrix in Y divided by the number in X.
MatrixOutcome MatrixDivideByNumber(MatrixSet matrices, int result, Value y, Value x);

// MATRIX 5: result = transpose(Y) x X.
MatrixOutcome TransposeTimes(MatrixSet matrices, int result, Value y, Value x);
// MATRIX 6: result = result - Y x X.
MatrixOutcome Residual(MatrixSet matrices, int result, Value y, Value x);

}  // namespace quillix
