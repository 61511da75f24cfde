/*
 * Rearranges the matrix named in X and returns it as the new content of that same matrix. The
 * public functions pass a rearrangement to one shared routine, which checks the matrix, lets the
 * rearrangement read the old block while it writes a copy, and clears the decomposed mark. A
 * rearrangement that returns false turns into an argument error, and the copy is dropped.
 */
#include "matrix/matrix_transforms.h"

#include <algorithm>
#include <iterator>

#include "matrix/element_access.h"
#include "matrix/matrix_storage.h"

namespace quillix {
namespace {

using Rearrange = bool (*)(const MatrixBlock& old, MatrixBlock& block);

// Runs a rearrangement on a copy of the matrix in X; false from it means the
// dimensions do not suit the transform.
MatrixOutcome Transformed(MatrixSet matrices, Value x, Rearrange rearrange) {
  const int index = MatrixIndexOf(x);
  if (!IsMatrixIndex(index) || !HasValidShape(matrices[index])) {
    return MatrixFailure(kErrorMatrixArgument);
  }
  // The copy starts with the old dimensions and elements, so a rearrangement sets just the
  // dimensions that change.
  MatrixBlock block = matrices[index];
  if (!rearrange(matrices[index], block)) return MatrixFailure(kErrorMatrixArgument);
  block.decomposed = 0;
  return MatrixWritten(index, block);
}

// The complex-form transforms build their result from zeros, so the
// elements past the new size end up 0.
void ClearElements(MatrixBlock& block) {
  std::fill(std::begin(block.elements), std::end(block.elements), 0.0);
}

bool Even(int n) {
  return n % 2 == 0;
}

bool Transpose(const MatrixBlock& old, MatrixBlock& block) {
  const int r = old.rows;
  const int c = old.cols;
  // Position i of the result is row i / r, column i % r, counted from 0. For 2 x 3, i = 1 reads
  // old element 3, the start of the second row. With r = 0 the loop does not run, so nothing is
  // divided by zero.
  for (int i = 0; i < r * c; ++i) block.elements[i] = old.elements[i / r + c * (i % r)];
  block.rows = c;
  block.cols = r;
  return true;
}

bool PartitionedToBlock(const MatrixBlock& old, MatrixBlock& block) {
  // Block form has twice the elements, so at most 32 may come in. Zero rows need their own test
  // because 0 is even.
  if (old.rows == 0 || !Even(old.rows) || 2 * old.rows * old.cols > kMatrixCapacity) return false;
  const int m = old.rows / 2;
  const int c = old.cols;
  ClearElements(block);
  // Set before the writes below, because elements lie row after row and their positions depend on
  // the column count. The row count stays 2m.
  block.cols = 2 * c;
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= c; ++j) {
      const double p = ElementAt(old, i, j);
      const double q = ElementAt(old, m + i, j);
      ElementAt(block, i, j) = p;
      ElementAt(block, i, c + j) = -q;
      ElementAt(block, m + i, j) = q;
      ElementAt(block, m + i, c + j) = p;
    }
  }
  return true;
}

// The left half of block form already is the partitioned form, so it is copied and the right half
// is dropped without being compared.
bool BlockToPartitioned(const MatrixBlock& old, MatrixBlock& block) {
  if (old.rows == 0 || !Even(old.rows) || !Even(old.cols)) return false;
  ClearElements(block);
  block.cols = old.cols / 2;
  for (int i = 1; i <= old.rows; ++i) {
    for (int j = 1; j <= block.cols; ++j) ElementAt(block, i, j) = ElementAt(old, i, j);
  }
  return true;
}

bool PartitionedToComplex(const MatrixBlock& old, MatrixBlock& block) {
  if (old.rows == 0 || !Even(old.rows)) return false;
  // Half the elements: the real parts fill the first n places and the imaginary parts the next n.
  // A 2 x 2 matrix stored as 1, 2, 3, 4 has n = 2 and becomes 1 x 4 with 1, 3, 2, 4.
  const int n = old.rows * old.cols / 2;
  ClearElements(block);
  for (int k = 0; k < n; ++k) {
    block.elements[2 * k] = old.elements[k];
    block.elements[2 * k + 1] = old.elements[n + k];
  }
  block.rows = old.rows / 2;
  block.cols = old.cols * 2;
  return true;
}

// Undoes PartitionedToComplex: 1 x 4 with 1, 3, 2, 4 goes back to 2 x 2 with 1, 2, 3, 4. The
// element count is unchanged, so no capacity test is needed.
bool ComplexToPartitioned(const MatrixBlock& old, MatrixBlock& block) {
  if (old.cols == 0 || !Even(old.cols)) return false;
  const int n = old.rows * old.cols / 2;
  ClearElements(block);
  for (int k = 0; k < n; ++k) {
    block.elements[k] = old.elements[2 * k];
    block.elements[n + k] = old.elements[2 * k + 1];
  }
  block.rows = old.rows * 2;
  block.cols = old.cols / 2;
  return true;
}

}  // namespace

MatrixOutcome TransposeInPlace(MatrixSet matrices, int, Value, Value x) {
  return Transformed(matrices, x, Transpose);
}

MatrixOutcome ToBlockForm(MatrixSet matrices, int, Value, Value x) {
  return Transformed(matrices, x, PartitionedToBlock);
}

MatrixOutcome FromBlockForm(MatrixSet matrices, int, Value, Value x) {
  return Transformed(matrices, x, BlockToPartitioned);
}

MatrixOutcome ToComplexForm(MatrixSet matrices, int, Value, Value x) {
  return Transformed(matrices, x, PartitionedToComplex);
}

MatrixOutcome ToPartitionedForm(MatrixSet matrices, int, Value, Value x) {
  return Transformed(matrices, x, ComplexToPartitioned);
}

}  // namespace quillix
