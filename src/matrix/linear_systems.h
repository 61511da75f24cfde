#pragma once

// The matrix keys that solve, through the LU factors: the inverse (1/x), A R = B by /, and the
// determinant (MATRIX 9).

#include "matrix/matrix_operation.h"

namespace quillix {

// 1/x of a descriptor: the inverse of X's matrix into `result`. The matrix
// itself is not changed; a decomposition already in it is used.
MatrixOutcome Inverse(MatrixSet matrices, int result, Value y, Value x);

// / with a descriptor of A in X. With a matrix B in Y it solves A R = B and
// leaves A holding its LU factors; with a number y it gives y times the
// inverse of A.
MatrixOutcome SolveSystem(MatrixSet matrices, int result, Value y, Value x);

// MATRIX 9: the determinant of X's matrix; `result` receives the
// decomposition (and keeps it, marked as decomposed).
MatrixOutcome Determinant(MatrixSet matrices, int result, Value y, Value x);

}  // namespace quillix
