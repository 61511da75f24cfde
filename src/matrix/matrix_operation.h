#pragma once

// What every whole-matrix operation shares: the read-only set of A-E it works on, and the outcome
// it hands back for the caller to store. The operations never write the machine.

#include <span>

#include "base/status.h"
#include "base/value.h"
#include "matrix/matrix_block.h"

namespace quillix {

inline constexpr int kNoMatrix = -1;

// The five matrices A-E as the operations read them; they never write
// through it.
using MatrixSet = std::span<const MatrixBlock, kMatrixCount>;

// What a whole-matrix operation asks the caller to do on success: store
// `block` into matrix `target`, store `factors` into matrix `factorsTarget`
// (a divisor left holding its LU factors), and take `x` as the new X. On any
// other status nothing is to change.
struct MatrixOutcome {
  StatusCode status = kStatusOk;
  int target = kNoMatrix;
  MatrixBlock block;
  int factorsTarget = kNoMatrix;
  MatrixBlock factors;
  Value x;
  bool overflow = false;  // a ten-digit rounding clamped: flag 9
};

// Every whole-matrix key runs one of these on Y and X, with `result` the
// matrix named by RESULT.
using MatrixOperation = MatrixOutcome (*)(MatrixSet matrices, int result, Value y, Value x);

// The matrix a descriptor names, or kNoMatrix for a number (or a descriptor
// whose index no matrix has).
int MatrixIndexOf(const Value& v);
bool IsMatrixIndex(int index);

MatrixOutcome MatrixFailure(StatusCode status);
// `block` goes into `target`, whose descriptor becomes X.
MatrixOutcome MatrixWritten(int target, const MatrixBlock& block);
// Only X changes: a number such as a norm or a determinant.
MatrixOutcome NumberOutcome(double x);

}  // namespace quillix
