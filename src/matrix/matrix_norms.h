#pragma once

// The matrix norms: MATRIX 7 (row norm) and MATRIX 8 (Frobenius norm).

#include "matrix/matrix_operation.h"

namespace quillix {

// MATRIX 7: the largest sum of magnitudes along a row (0 for a 0 x 0 matrix).
MatrixOutcome RowNorm(MatrixSet matrices, int result, Value y, Value x);
// MATRIX 8: the square root of the sum of the squared elements.
MatrixOutcome FrobeniusNorm(MatrixSet matrices, int result, Value y, Value x);

}  // namespace quillix
