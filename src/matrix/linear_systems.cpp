/*
 * Inverts a matrix, solves linear systems and forms determinants, all by way of LU factors. The
 * entry points first check the operand and the result index; FactorsOf then takes over factors the
 * matrix already holds or computes them in a work area. Solutions are built one column at a time
 * in a copy of the result block. Nothing is written to the matrix set here: the new blocks travel
 * back in a MatrixOutcome.
 */
#include "matrix/linear_systems.h"

#include <algorithm>
#include <iterator>

#include "base/rounding.h"
#include "matrix/element_access.h"
#include "matrix/lu_decomposition.h"
#include "matrix/matrix_storage.h"

namespace quillix {
namespace {

// A square matrix with its LU factors: reused when the matrix already holds
// them, computed otherwise.
struct Factors {
  StatusCode status = kStatusOk;
  LuWork work;
  std::int32_t pivots[kMaxOrder] = {};
  double parity = 1.0;
  // SolveForMatrix reads this to decide whether the factors of the divisor have to be handed back
  // for storing.
  bool fresh = false;  // computed here, not found in the matrix
};

// A kept decomposition is only trusted with row numbers inside the matrix.
bool PivotsFit(const MatrixBlock& b) {
  // Pivots are row numbers counted from 0, so a 3 x 3 matrix may hold 0 to 2.
  for (int i = 0; i < b.rows; ++i) {
    if (b.pivots[i] < 0 || b.pivots[i] >= b.rows) return false;
  }
  return true;
}

Factors FactorsOf(const MatrixBlock& b) {
  Factors f;
  f.work = WorkOf(b);
  if (b.decomposed == 1) {
    // The remaining fields are still filled after this failure, so callers must look at the status
    // before they use the factors.
    if (!PivotsFit(b)) f.status = kErrorMatrixArgument;
    std::copy(std::begin(b.pivots), std::end(b.pivots), std::begin(f.pivots));
    f.parity = b.parity;
    return f;
  }
  f.fresh = true;
  f.status = LUDecompose(f.work, f.pivots, f.parity);
  return f;
}

// The square matrix X names, or kNoMatrix.
int SquareMatrixIn(MatrixSet matrices, Value x) {
  // The index is tested before it is used as a subscript, so an X that names no matrix never
  // reaches the IsSquare lookup.
  const int index = MatrixIndexOf(x);
  if (!IsMatrixIndex(index) || !IsSquare(matrices[index])) return kNoMatrix;
  return index;
}

// Starts from a copy of the result matrix, so elements, pivots and parity keep their old contents
// until the caller overwrites them. `decomposed` is 1 when the elements will be LU factors, which
// FactorsOf later reuses, and 0 for ordinary values.
MatrixBlock ResultShape(const MatrixBlock& r, int rows, int cols, int decomposed) {
  MatrixBlock block = r;
  block.rows = rows;
  block.cols = cols;
  block.decomposed = decomposed;
  return block;
}

// R(., c) = the rounded solution for the right-hand side b.
void StoreColumn(MatrixBlock& block, int c, const Vector& b, int n, bool& overflow) {
  for (int k = 0; k < n; ++k) ElementAt(block, k + 1, c + 1) = RoundToTenDigits(b[k], overflow);
}

MatrixOutcome Written(int target, const MatrixBlock& block, bool overflow) {
  MatrixOutcome outcome = MatrixWritten(target, block);
  outcome.overflow = overflow;
  return outcome;
}

// The inverse column by column from the unit vectors.
MatrixOutcome InverseOf(MatrixSet matrices, int result, int matrix) {
  // From here on only the factors are read, so the result may be the same matrix as the operand.
  const Factors f = FactorsOf(matrices[matrix]);
  if (f.status != kStatusOk) return MatrixFailure(f.status);
  const int n = f.work.n;
  MatrixBlock block = ResultShape(matrices[result], n, n, 0);
  bool overflow = false;
  for (int c = 0; c < n; ++c) {
    Vector b{};
    b[c] = 1.0;
    LUSolve(f.work, f.pivots, b);
    StoreColumn(block, c, b, n, overflow);
  }
  return Written(result, block, overflow);
}

// A R = B, column by column of B. B is read as it was before A took its
// factors, so A / A is the identity.
MatrixOutcome SolveForMatrix(MatrixSet matrices, int result, int a, int bIndex) {
  const MatrixBlock& divisor = matrices[a];
  const MatrixBlock& rhs = matrices[bIndex];
  // The result cannot be A, because the outcome may carry a new block for A as well, its factors.
  // It may be B, whose elements are read from the unchanged set. With A 3 x 3, B needs 3 rows, and
  // a 3 x 2 B gives a 3 x 2 result.
  if (result == a || rhs.rows != divisor.rows) return MatrixFailure(kErrorMatrixArgument);
  const Factors f = FactorsOf(divisor);
  if (f.status != kStatusOk) return MatrixFailure(f.status);
  const int n = f.work.n;
  MatrixBlock block = ResultShape(matrices[result], n, rhs.cols, 0);
  bool overflow = false;
  for (int c = 0; c < rhs.cols; ++c) {
    Vector b{};
    for (int k = 0; k < n; ++k) b[k] = ElementAt(rhs, k + 1, c + 1);
    LUSolve(f.work, f.pivots, b);
    StoreColumn(block, c, b, n, overflow);
  }
  MatrixOutcome outcome = Written(result, block, overflow);
  // Newly computed factors go back as a second block for A, so that a later solve with A can skip
  // the decomposition. Factors that were found in A need no second write.
  if (f.fresh) {
    MatrixBlock factors = divisor;
    std::copy(f.work.a, f.work.a + n * n, factors.elements);
    std::copy(std::begin(f.pivots), std::end(f.pivots), std::begin(factors.pivots));
    factors.parity = f.parity;
    factors.decomposed = 1;
    outcome.factorsTarget = a;
    outcome.factors = factors;
  }
  return outcome;
}

}  // namespace

MatrixOutcome Inverse(MatrixSet matrices, int result, Value, Value x) {
  const int matrix = SquareMatrixIn(matrices, x);
  if (!IsMatrixIndex(result) || matrix == kNoMatrix) return MatrixFailure(kErrorMatrixArgument);
  return InverseOf(matrices, result, matrix);
}

MatrixOutcome SolveSystem(MatrixSet matrices, int result, Value y, Value x) {
  const int a = SquareMatrixIn(matrices, x);
  if (!IsMatrixIndex(result) || a == kNoMatrix) return MatrixFailure(kErrorMatrixArgument);
  // A matrix in Y is the right-hand side of a system; a number in Y multiplies the inverse of A
  // instead.
  if (IsDescriptor(y)) {
    const int b = MatrixIndexOf(y);
    if (!IsMatrixIndex(b) || !HasValidShape(matrices[b])) {
      return MatrixFailure(kErrorMatrixArgument);
    }
    return SolveForMatrix(matrices, result, a, b);
  }
  MatrixOutcome outcome = InverseOf(matrices, result, a);
  for (int i = 0; i < ElementCount(outcome.block); ++i) {
    // Each product gets its own flag, joined to the outcome's, so an overflow from forming the
    // inverse stays reported. The elements were already rounded once: for the 1 x 1 matrix 3 and y
    // = 3, 0.3333333333 * 3 gives 0.9999999999.
    bool overflow = false;
    outcome.block.elements[i] = RoundToTenDigits(outcome.block.elements[i] * y.re, overflow);
    outcome.overflow = outcome.overflow || overflow;
  }
  return outcome;
}

MatrixOutcome Determinant(MatrixSet matrices, int result, Value, Value x) {
  const int matrix = SquareMatrixIn(matrices, x);
  if (!IsMatrixIndex(result) || matrix == kNoMatrix) return MatrixFailure(kErrorMatrixArgument);
  const Factors f = FactorsOf(matrices[matrix]);
  if (f.status != kStatusOk) return MatrixFailure(f.status);
  const int n = f.work.n;
  // The result matrix receives the LU factors of the operand, with pivots and parity, and is
  // marked as decomposed.
  MatrixBlock block = ResultShape(matrices[result], n, n, 1);
  std::copy(std::begin(f.pivots), std::end(f.pivots), std::begin(block.pivots));
  block.parity = f.parity;
  // The product of the diagonal, starting from the parity for its sign: parity -1 with diagonal 3,
  // 2 gives -6. Only the finished product is rounded; the factors are stored unrounded.
  double det = f.parity;
  for (int i = 0; i < n; ++i) det = f.work.At(i, i) * det;
  std::copy(f.work.a, f.work.a + n * n, block.elements);
  MatrixOutcome outcome = MatrixWritten(result, block);
  outcome.x = MakeNumber(RoundToTenDigits(det, outcome.overflow));
  return outcome;
}

}  // namespace quillix
