#include "matrix/matrix_operation.h"

namespace quillix {

bool IsMatrixIndex(int index) {
  return index >= 0 && index < kMatrixCount;
}

int MatrixIndexOf(const Value& v) {
  if (!IsDescriptor(v)) return kNoMatrix;
  // The index is read the way the display reads it: its integer part.
  if (!(v.re >= 0.0 && v.re < kMatrixCount)) return kNoMatrix;
  return static_cast<int>(v.re);
}

MatrixOutcome MatrixFailure(StatusCode status) {
  MatrixOutcome outcome;
  outcome.status = status;
  return outcome;
}

MatrixOutcome MatrixWritten(int target, const MatrixBlock& block) {
  MatrixOutcome outcome;
  outcome.target = target;
  outcome.block = block;
  outcome.x = MakeDescriptor(target);
  return outcome;
}

MatrixOutcome NumberOutcome(double x) {
  MatrixOutcome outcome;
  outcome.x = MakeNumber(x);
  return outcome;
}

}  // namespace quillix
