#pragma once

// The whole-matrix keys: arithmetic with descriptors, the inverse, MATRIX 2 to 9 and the
// storage-form changes Py,x and Cy,x.

#include "base/value.h"
#include "math/math_types.h"

namespace quillix {

struct MachineState;

using NumberArithmetic = MathResult (*)(Value y, Value x, bool complexFlag);

// The whole-matrix keys. Each expects the entry already ended. On success
// the result matrix (and a divisor left decomposed) is written, X and LAST X
// move as the key's stack protocol says and X is shown; on an error only the
// message appears.

// + - x / with a descriptor in Y or X; `operation` names the key by its
// number routine.
void MatrixArithmeticKey(MachineState& m, NumberArithmetic operation);
// 1/x of a descriptor.
void MatrixInverseKey(MachineState& m);
// MATRIX 2 to MATRIX 9.
void MatrixFunctionKey(MachineState& m, int digit);
// Py,x (partitioned) or Cy,x (complex) when X holds a descriptor: the storage
// form of X's matrix changes. False, with nothing done, when X holds a number.
bool FormTransformKey(MachineState& m, bool toPartitioned);

}  // namespace quillix
