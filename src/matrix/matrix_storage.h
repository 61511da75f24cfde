#pragma once

// A matrix's shape and storage: the checks of its shape, DIM, and filling or copying by STO
// MATRIX.

#include "base/status.h"
#include "matrix/matrix_block.h"

namespace quillix {

// Dimensions every operation can trust: rows and cols in 0..64, both 0 or
// both non-zero, at most 64 elements. A block read from a damaged state file
// may break this; operations refuse such a block instead of reaching past
// its 64 elements.
bool HasValidShape(const MatrixBlock& b);
// rows x cols of a block with a valid shape.
int ElementCount(const MatrixBlock& b);
bool IsSquare(const MatrixBlock& b);

// The integer part of |re|, the way every row, column and dimension is read.
double IndexValue(double re);

// DIM: rows x cols from the integer parts of |rows| and |cols|; 0 in either
// makes the matrix 0 x 0. The stored numbers stay in storage order and the
// elements past the new size become 0. More than 64 elements is status 10
// and the block is left as it was.
StatusCode DimensionMatrix(MatrixBlock& b, double rows, double cols);

// STO MATRIX with a number: every element of the current size becomes x.
void FillMatrix(MatrixBlock& b, double x);
// STO MATRIX with a descriptor: the dimensions, the LU state and the
// elements of the current size of `source` (which may be `target`).
void CopyMatrix(MatrixBlock& target, const MatrixBlock& source);

}  // namespace quillix
