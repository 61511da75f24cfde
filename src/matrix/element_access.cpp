/*
 * Finds a matrix element by row and column, combines it with X, and steps the index registers on.
 * ElementAt does no range check of its own, so CheckIndices has to pass first. The arithmetic
 * works on plain numbers and hands back a rounded value with its status, leaving the write to the
 * caller.
 */
#include "matrix/element_access.h"

#include "base/rounding.h"
#include "matrix/matrix_storage.h"

namespace quillix {
namespace {

ElementResult Rounded(double v) {
  ElementResult result;
  result.value = RoundToTenDigits(v, result.overflow);
  return result;
}

ElementResult DivisionByZero() {
  ElementResult result;
  result.status = kErrorMath;
  return result;
}

// Moves an index register `by` away from zero (toward it when `by` is
// negative), so that its sign is kept.
double Stepped(double index, double by) {
  // An index of 0 takes the negative branch, so 0 stepped by 1 gives -1. Stepping -3 by -2 gives
  // -1.
  bool overflow = false;
  return RoundToTenDigits(index > 0.0 ? index + by : index - by, overflow);
}

}  // namespace

// Elements lie row after row: in a 2 x 3 matrix, (2, 1) is at offset 1 * 3 + 0 = 3.
double ElementAt(const MatrixBlock& b, int r, int c) {
  return b.elements[(r - 1) * b.cols + (c - 1)];
}

double& ElementAt(MatrixBlock& b, int r, int c) {
  return b.elements[(r - 1) * b.cols + (c - 1)];
}

StatusCode CheckIndices(const MatrixBlock& b, double r, double c) {
  if (!HasValidShape(b)) return kErrorIndex;
  if (r == 0.0 || c == 0.0 || r > b.rows || c > b.cols) return kErrorIndex;
  return kStatusOk;
}

// The element is the left operand: Subtract is element - x and Divide is element / x.
// RecalledElement has the operands the other way round.
ElementResult StoredElement(ElementOperation op, double element, double x) {
  switch (op) {
    case ElementOperation::Plain:
      return Rounded(x);
    case ElementOperation::Add:
      return Rounded(RoundedSum(element, x));
    case ElementOperation::Subtract:
      return Rounded(RoundedDifference(element, x));
    case ElementOperation::Multiply:
      return Rounded(element * x);
    case ElementOperation::Divide:
      // A zero divisor is caught before dividing and becomes a status, with the value left at 0.
      return x == 0.0 ? DivisionByZero() : Rounded(element / x);
  }
  return DivisionByZero();
}

ElementResult RecalledElement(ElementOperation op, double x, double element) {
  switch (op) {
    case ElementOperation::Plain:  // LU factors keep full precision; X gets ten digits
      return Rounded(element);
    case ElementOperation::Add:
      return Rounded(RoundedSum(x, element));
    case ElementOperation::Subtract:
      return Rounded(RoundedDifference(x, element));
    case ElementOperation::Multiply:
      return Rounded(x * element);
    case ElementOperation::Divide:
      return element == 0.0 ? DivisionByZero() : Rounded(x / element);
  }
  return DivisionByZero();
}

IndexAdvance AdvanceIndices(const MatrixBlock& b, double r0, double r1) {
  const double r = IndexValue(r0);
  const double c = IndexValue(r1);
  IndexAdvance next{kStatusOk, r0, r1};
  if (c < b.cols) {
    next.r1 = Stepped(r1, 1.0);  // the next column of the same row
  } else {
    // In a 2 x 3 matrix, (1, 3) steps to column 3 + (1 - 3) = 1 and row 2; from (2, 3) the row
    // returns by 1 - 2 to 1.
    next.r1 = Stepped(r1, 1.0 - b.cols);  // back to column 1
    next.r0 = Stepped(r0, r < b.rows ? 1.0 : 1.0 - b.rows);
  }
  // Tests the indices from before the step, so the status belongs to the element just used.
  if (r == b.rows && c == b.cols) next.status = kStatusSkip;
  return next;
}

}  // namespace quillix
