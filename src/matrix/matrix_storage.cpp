/*
 * Checks and changes the shape and contents of a single matrix block in place. The shape check
 * guards the element count, which the fill and copy loops rely on to stay inside the 64 elements.
 */
#include "matrix/matrix_storage.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quillix {

bool HasValidShape(const MatrixBlock& b) {
  // Bounding each dimension first keeps the product below at 4096 or less, so it cannot overflow.
  if (b.rows < 0 || b.cols < 0 || b.rows > kMatrixCapacity || b.cols > kMatrixCapacity) {
    return false;
  }
  if ((b.rows == 0) != (b.cols == 0)) return false;
  return b.rows * b.cols <= kMatrixCapacity;
}

int ElementCount(const MatrixBlock& b) {
  // An invalid shape counts as 0 elements, so loops bounded by this do nothing.
  return HasValidShape(b) ? b.rows * b.cols : 0;
}

bool IsSquare(const MatrixBlock& b) {
  return HasValidShape(b) && b.rows == b.cols;
}

double IndexValue(double re) {
  return std::trunc(std::fabs(re));
}

StatusCode DimensionMatrix(MatrixBlock& b, double rows, double cols) {
  const double r = IndexValue(rows);
  const double c = IndexValue(cols);
  // Compared as doubles: a dimension of 1e99 must not overflow an int.
  if (r * c > kMatrixCapacity) return kErrorMemory;
  // An empty result skips both casts, so 1e99 by 0 never converts 1e99 to an int.
  const bool empty = r == 0.0 || c == 0.0;
  b.rows = empty ? 0 : static_cast<int>(r);
  b.cols = empty ? 0 : static_cast<int>(c);
  b.decomposed = 0;
  // Going from 3 x 3 to 2 x 2 keeps the first four stored numbers and clears the rest.
  for (int i = b.rows * b.cols; i < kMatrixCapacity; ++i) b.elements[i] = 0.0;
  return kStatusOk;
}

void FillMatrix(MatrixBlock& b, double x) {
  const int count = ElementCount(b);
  for (int i = 0; i < count; ++i) b.elements[i] = x;
  b.decomposed = 0;
}

void CopyMatrix(MatrixBlock& target, const MatrixBlock& source) {
  if (&target == &source) return;
  target.rows = source.rows;
  target.cols = source.cols;
  target.decomposed = source.decomposed;
  std::copy(std::begin(source.pivots), std::end(source.pivots), std::begin(target.pivots));
  target.parity = source.parity;
  const int count = ElementCount(source);
  for (int i = 0; i < count; ++i) target.elements[i] = source.elements[i];
}

}  // namespace quillix
