#pragma once

// The letters A-E as names of matrices after DIM, RESULT, MATRIX and the element stores and
// recalls.

namespace quillix {

struct MachineState;

// A letter A-E (0-4) that names a matrix in the pending state: DIM, RCL DIM,
// RESULT, STO and RCL MATRIX, and every store, recall and exchange of one
// element. Returns false, doing nothing, when the state gives the letter no
// matrix meaning. The entry has already ended.
bool MatrixLetterOperand(MachineState& m, int letter);

}  // namespace quillix
