/*
 * Reduces the matrix named in X to one number, which becomes the new X. Both norms look the matrix
 * up through the same check, sum in plain doubles and round to ten digits; their outcome has no
 * target, so no matrix changes.
 */
#include "matrix/matrix_norms.h"

#include <cmath>

#include "base/rounding.h"
#include "matrix/element_access.h"
#include "matrix/matrix_storage.h"

namespace quillix {
namespace {

// The matrix X names, or nullptr when X names none.
const MatrixBlock* MatrixInX(MatrixSet matrices, Value x) {
  const int index = MatrixIndexOf(x);
  // The index test must come first, since kNoMatrix would index before the span.
  if (!IsMatrixIndex(index) || !HasValidShape(matrices[index])) return nullptr;
  return &matrices[index];
}

}  // namespace

MatrixOutcome RowNorm(MatrixSet matrices, int, Value, Value x) {
  const MatrixBlock* b = MatrixInX(matrices, x);
  if (b == nullptr) return MatrixFailure(kErrorMatrixArgument);
  double norm = 0.0;
  bool overflow = false;
  for (int r = 1; r <= b->rows; ++r) {
    double s = 0.0;
    for (int c = 1; c <= b->cols; ++c) s += std::fabs(ElementAt(*b, r, c));
    // A row is rounded when it beats the maximum so far: rows (1, -2) and (3, 4) give 3, then 7.
    if (norm < s) norm = RoundToTenDigits(s, overflow);
  }
  MatrixOutcome outcome = NumberOutcome(norm);
  outcome.overflow = overflow;
  return outcome;
}

MatrixOutcome FrobeniusNorm(MatrixSet matrices, int, Value, Value x) {
  const MatrixBlock* b = MatrixInX(matrices, x);
  if (b == nullptr) return MatrixFailure(kErrorMatrixArgument);
  double squares = 0.0;
  for (int i = 0; i < ElementCount(*b); ++i) squares += b->elements[i] * b->elements[i];
  bool overflow = false;
  MatrixOutcome outcome = NumberOutcome(RoundToTenDigits(std::sqrt(squares), overflow));
  outcome.overflow = overflow;
  return outcome;
}

}  // namespace quillix
