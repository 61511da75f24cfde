/*
 * Does arithmetic on whole matrices, or on a matrix and a number, rounding each computed element
 * to ten digits. A key's function first turns Y and X into operands and refuses bad indexes,
 * shapes or mismatched dimensions. It then fills a local copy of the result block and hands that
 * back in a MatrixOutcome, so the matrix set is not written and a failure leaves nothing to undo.
 * NegateMatrix differs: it changes the block it is given directly.
 */
#include "matrix/matrix_arithmetic.h"

#include "base/rounding.h"
#include "matrix/element_access.h"
#include "matrix/matrix_storage.h"

namespace quillix {
namespace {

// One side of an arithmetic key: a matrix, or a number.
struct Operand {
  int matrix = kNoMatrix;
  double number = 0.0;
  bool IsMatrix() const { return matrix != kNoMatrix; }
};

// False for a descriptor that names no usable matrix.
bool ReadOperand(MatrixSet matrices, Value v, Operand& operand) {
  // For a descriptor this is the value its index is read from, so IsMatrix() has to be tested
  // before `number` is used as an operand.
  operand.number = v.re;
  if (!IsDescriptor(v)) return true;
  operand.matrix = MatrixIndexOf(v);
  // A descriptor whose index is outside 0 to 4 gives kNoMatrix; testing IsMatrix() first keeps -1
  // from indexing the span.
  return operand.IsMatrix() && HasValidShape(matrices[operand.matrix]);
}

bool ReadOperands(MatrixSet matrices, Value y, Value x, Operand& yOperand, Operand& xOperand) {
  return ReadOperand(matrices, y, yOperand) && ReadOperand(matrices, x, xOperand);
}

// Both operands must be matrices.
bool ReadMatrices(MatrixSet matrices, Value y, Value x, Operand& yOperand, Operand& xOperand) {
  return ReadOperands(matrices, y, x, yOperand, xOperand) && yOperand.IsMatrix() &&
         xOperand.IsMatrix();
}

// The result matrix's block with its new dimensions; the elements past the
// new size and its other fields stay as they were.
MatrixBlock Resized(const MatrixBlock& r, int rows, int cols) {
  MatrixBlock block = r;
  block.rows = rows;
  block.cols = cols;
  // The block is about to receive plain numbers, so a decomposed mark copied from the old result
  // must not survive.
  block.decomposed = 0;
  return block;
}

bool SameDimensions(const MatrixBlock& a, const MatrixBlock& b) {
  return a.rows == b.rows && a.cols == b.cols;
}

// A product's shape must still fit into one block: 64 x 1 times 1 x 64
// would otherwise run far past the result's 64 elements.
bool Fits(int rows, int cols) {
  return rows * cols <= kMatrixCapacity;
}

using Combine = double (*)(double y, double x, bool& overflow);

double Sum(double y, double x, bool& overflow) {
  return RoundToTenDigits(RoundedSum(y, x), overflow);
}
double Difference(double y, double x, bool& overflow) {
  return RoundToTenDigits(RoundedDifference(y, x), overflow);
}
double Product(double y, double x, bool& overflow) {
  return RoundToTenDigits(y * x, overflow);
}

// Element by element, in storage order: matrix with matrix of the same
// dimensions, or matrix with number. R takes the matrix operand's shape.
MatrixOutcome Elementwise(MatrixSet matrices, int result, Value y, Value x, Combine combine) {
  Operand a, b;
  if (!IsMatrixIndex(result) || !ReadOperands(matrices, y, x, a, b)) {
    return MatrixFailure(kErrorMatrixArgument);
  }
  if (!a.IsMatrix() && !b.IsMatrix()) return MatrixFailure(kErrorMatrixArgument);
  const MatrixBlock& shape = matrices[a.IsMatrix() ? a.matrix : b.matrix];
  if (a.IsMatrix() && b.IsMatrix() && !SameDimensions(matrices[a.matrix], matrices[b.matrix])) {
    return MatrixFailure(kErrorMatrixArgument);
  }
  MatrixBlock block = Resized(matrices[result], shape.rows, shape.cols);
  bool overflow = false;
  for (int i = 0; i < ElementCount(shape); ++i) {
    // Equal dimensions make index i the same row and column in both matrices; a number is repeated
    // for each element. The reads come from the unchanged set, not from `block`, which is why R
    // may be an operand.
    const double yi = a.IsMatrix() ? matrices[a.matrix].elements[i] : a.number;
    const double xi = b.IsMatrix() ? matrices[b.matrix].elements[i] : b.number;
    block.elements[i] = combine(yi, xi, overflow);
  }
  MatrixOutcome outcome = MatrixWritten(result, block);
  outcome.overflow = overflow;
  return outcome;
}

// Y x X of two matrices into R, which must be neither of them.
MatrixOutcome MatrixProduct(MatrixSet matrices, int result, const MatrixBlock& m,
                            const MatrixBlock& n) {
  // A row of m is paired with a column of n, so m.cols must equal n.rows: 2 x 3 times 3 x 4 gives
  // 2 x 4, and its 8 elements fit.
  if (m.cols != n.rows || !Fits(m.rows, n.cols)) return MatrixFailure(kErrorMatrixArgument);
  MatrixBlock block = Resized(matrices[result], m.rows, n.cols);
  bool overflow = false;
  for (int r = 1; r <= m.rows; ++r) {
    for (int c = 1; c <= n.cols; ++c) {
      double s = 0.0;
      // The running sum stays a plain double and is rounded once, when stored. Row (1, 2) against
      // column (3, 4) gives 3, then 11.
      for (int k = 1; k <= m.cols; ++k) s = ElementAt(n, k, c) * ElementAt(m, r, k) + s;
      ElementAt(block, r, c) = RoundToTenDigits(s, overflow);
    }
  }
  MatrixOutcome outcome = MatrixWritten(result, block);
  outcome.overflow = overflow;
  return outcome;
}

// Callers have checked `result` first, so it cannot equal the -1 of an operand that is a number.
bool ResultIsOperand(int result, const Operand& a, const Operand& b) {
  return result == a.matrix || result == b.matrix;
}

}  // namespace

void NegateMatrix(MatrixBlock& b) {
  const int count = ElementCount(b);
  for (int i = 0; i < count; ++i) b.elements[i] = -b.elements[i];
  // Changing the sign of both L and U does not in general give the factors of the negated matrix,
  // so the elements may no longer count as factors.
  b.decomposed = 0;
}

MatrixOutcome MatrixAdd(MatrixSet matrices, int result, Value y, Value x) {
  return Elementwise(matrices, result, y, x, Sum);
}

MatrixOutcome MatrixSubtract(MatrixSet matrices, int result, Value y, Value x) {
  return Elementwise(matrices, result, y, x, Difference);
}

MatrixOutcome MatrixMultiply(MatrixSet matrices, int result, Value y, Value x) {
  Operand a, b;
  if (!IsMatrixIndex(result) || !ReadOperands(matrices, y, x, a, b)) {
    return MatrixFailure(kErrorMatrixArgument);
  }
  // With a number on one side each element is scaled, and R may be the matrix itself. Two numbers
  // also go this way and are refused there.
  if (!a.IsMatrix() || !b.IsMatrix()) return Elementwise(matrices, result, y, x, Product);
  if (ResultIsOperand(result, a, b)) return MatrixFailure(kErrorMatrixArgument);
  return MatrixProduct(matrices, result, matrices[a.matrix], matrices[b.matrix]);
}

MatrixOutcome MatrixDivideByNumber(MatrixSet matrices, int result, Value y, Value x) {
  Operand a, b;
  if (!IsMatrixIndex(result) || !ReadOperands(matrices, y, x, a, b) || !a.IsMatrix() ||
      b.IsMatrix()) {
    return MatrixFailure(kErrorMatrixArgument);
  }
  // Tested after the descriptor checks: a descriptor with index 0 also has the number 0 and must
  // not be reported as a division by zero.
  if (b.number == 0.0) return MatrixFailure(kErrorMath);
  // Every element is multiplied by the same reciprocal.
  return Elementwise(matrices, result, y, MakeNumber(1.0 / b.number), Product);
}

// Forms the product without building the transpose: column r of Y runs against column c of X, so
// the row counts must match. Y of 3 x 2 and X of 3 x 4 give 2 x 4.
MatrixOutcome TransposeTimes(MatrixSet matrices, int result, Value y, Value x) {
  Operand a, b;
  if (!IsMatrixIndex(result) || !ReadMatrices(matrices, y, x, a, b) ||
      ResultIsOperand(result, a, b)) {
    return MatrixFailure(kErrorMatrixArgument);
  }
  const MatrixBlock& ym = matrices[a.matrix];
  const MatrixBlock& xm = matrices[b.matrix];
  if (ym.rows != xm.rows || !Fits(ym.cols, xm.cols)) return MatrixFailure(kErrorMatrixArgument);
  MatrixBlock block = Resized(matrices[result], ym.cols, xm.cols);
  bool overflow = false;
  for (int r = 1; r <= ym.cols; ++r) {
    for (int c = 1; c <= xm.cols; ++c) {
      double s = 0.0;
      for (int k = 1; k <= ym.rows; ++k) s = ElementAt(xm, k, c) * ElementAt(ym, k, r) + s;
      ElementAt(block, r, c) = RoundToTenDigits(s, overflow);
    }
  }
  MatrixOutcome outcome = MatrixWritten(result, block);
  outcome.overflow = overflow;
  return outcome;
}

// R is read as well as replaced, so its own shape must be valid and already be Y's rows by X's
// columns; it is not resized to fit.
MatrixOutcome Residual(MatrixSet matrices, int result, Value y, Value x) {
  Operand a, b;
  if (!IsMatrixIndex(result) || !ReadMatrices(matrices, y, x, a, b) ||
      ResultIsOperand(result, a, b) || !HasValidShape(matrices[result])) {
    return MatrixFailure(kErrorMatrixArgument);
  }
  const MatrixBlock& ym = matrices[a.matrix];
  const MatrixBlock& xm = matrices[b.matrix];
  MatrixBlock block = matrices[result];
  if (block.rows != ym.rows || block.cols != xm.cols || ym.cols != xm.rows) {
    return MatrixFailure(kErrorMatrixArgument);
  }
  block.decomposed = 0;
  bool overflow = false;
  for (int r = 1; r <= block.rows; ++r) {
    for (int c = 1; c <= block.cols; ++c) {
      double s = 0.0;
      for (int k = 1; k <= ym.cols; ++k) s = s + ElementAt(ym, r, k) * ElementAt(xm, k, c);
      double& element = ElementAt(block, r, c);
      // `element` still holds the old R value here. With 10 in R, row (1, 2) and column (3, 4), s
      // is 11 and the new element is -1.
      element = RoundToTenDigits(RoundedDifference(element, s), overflow);
    }
  }
  MatrixOutcome outcome = MatrixWritten(result, block);
  outcome.overflow = overflow;
  return outcome;
}

}  // namespace quillix
