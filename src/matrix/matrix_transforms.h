#pragma once

// The in-place transforms of MATRIX 2, 3 and 4 and of Py,x and Cy,x: transposing, and moving a
// complex matrix between its real forms.

#include "matrix/matrix_operation.h"

namespace quillix {

// Transforms work in place on the matrix named in X and clear its LU state.
// A complex matrix is kept in one of three real forms:
//   partitioned 2m x n: real parts in the top m rows, imaginary parts below;
//   complex m x 2n: each real part followed in its row by its imaginary part;
//   block 2m x 2n: [[Re, -Im], [Im, Re]].

// MATRIX 4: rows become columns.
MatrixOutcome TransposeInPlace(MatrixSet matrices, int result, Value y, Value x);
// MATRIX 2: partitioned to block form.
MatrixOutcome ToBlockForm(MatrixSet matrices, int result, Value y, Value x);
// MATRIX 3: block to partitioned form.
MatrixOutcome FromBlockForm(MatrixSet matrices, int result, Value y, Value x);
// Cy,x of a descriptor: partitioned to complex form.
MatrixOutcome ToComplexForm(MatrixSet matrices, int result, Value y, Value x);
// Py,x of a descriptor: complex to partitioned form.
MatrixOutcome ToPartitionedForm(MatrixSet matrices, int result, Value y, Value x);

}  // namespace quillix
