#pragma once

// One element of a matrix: its indices checked and counted from 1, STO and RCL arithmetic on
// it, and the step of R0 and R1 to the next element.

#include "base/status.h"
#include "matrix/matrix_block.h"

namespace quillix {

// Element (r, c), counted from 1, of a matrix whose indices passed
// CheckIndices.
double ElementAt(const MatrixBlock& b, int r, int c);
double& ElementAt(MatrixBlock& b, int r, int c);

// Status 3 for a row or column of 0 or beyond the dimensions, else 12.
// r and c are integer parts of magnitudes, kept as doubles so that any
// register value can be checked.
StatusCode CheckIndices(const MatrixBlock& b, double r, double c);

// How STO and RCL combine an element with X.
enum class ElementOperation { Plain, Add, Subtract, Multiply, Divide };

struct ElementResult {
  StatusCode status = kStatusOk;
  double value = 0.0;
  bool overflow = false;
};

// STO (op) into an element: the element's new value from the old one and x.
ElementResult StoredElement(ElementOperation op, double element, double x);
// RCL (op) from an element: X's new real part from x and the element.
ElementResult RecalledElement(ElementOperation op, double x, double element);

// The index registers after one step to the next element in row order,
// wrapping to (1, 1); the signs of R0 and R1 are kept. Status 21 when the
// last element was the one just used.
struct IndexAdvance {
  StatusCode status = kStatusOk;
  double r0 = 0.0;
  double r1 = 0.0;
};
IndexAdvance AdvanceIndices(const MatrixBlock& b, double r0, double r1);

}  // namespace quillix
