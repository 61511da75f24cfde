#include "matrix/matrix_ops.h"

#include "core/state.h"

namespace quillix {

void NegateMatrix(MachineState& m, int matrix) {
  if (matrix < 0 || matrix >= kMatrixCount) return;
  MatrixBlock& b = m.Matrices[matrix];
  for (int i = 0; i < b.rows * b.cols; ++i) b.elements[i] = -b.elements[i];
  b.decomposed = 0;
}

MathResult MatrixArithmetic(int /*op*/, Value /*y*/, Value /*x*/) {
  // Whole-matrix arithmetic is not part of this build; a descriptor operand is
  // refused as one where a number is needed.
  MathResult r;
  r.status = kErrorDescriptor;
  return r;
}

}  // namespace quillix
