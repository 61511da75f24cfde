/*
 * Carries out whole-matrix keys by choosing an operation and a placement and handing both to Run.
 * The operation returns an outcome, and Run alone writes its matrices, moves the stack and shows
 * X. Two tables make the choice, one keyed by number routine and one by MATRIX digit. Since Run
 * checks the status before it writes, an error leaves the stack and LAST X as they were.
 */
#include "keys/matrix_keys.h"

#include "core/entry.h"
#include "core/messages.h"
#include "core/program_memory.h"
#include "core/stack.h"
#include "core/state.h"
#include "keys/registers_and_arithmetic.h"
#include "math/arithmetic.h"
#include "matrix/linear_systems.h"
#include "matrix/matrix_arithmetic.h"
#include "matrix/matrix_norms.h"
#include "matrix/matrix_transforms.h"

namespace quillix {
namespace {

// Where a successful outcome's X goes.
enum class Placement {
  DropIntoX,  // LAST X <- X, the stack drops, X <- result (two operands)
  ReplaceX,   // LAST X <- X, X <- result
  KeepStack,  // transforms: X already names the matrix that changed
};

void Run(MachineState& m, MatrixOperation operation, Placement placement) {
  const MatrixSet matrices(m.Matrices);
  const MatrixOutcome outcome = operation(matrices, m.Mode.ResultMatrix, m.Y, m.X);
  if (outcome.status != kStatusOk) {
    ShowError(m, outcome.status);
    return;
  }
  // Overflow is not a failure: it is noted and the result is still stored.
  NoteOverflow(m, outcome.overflow);
  // Factors are written before the result block, so if both name the same matrix, the result is
  // what remains. kNoMatrix marks a part the operation did not produce.
  if (outcome.factorsTarget != kNoMatrix) m.Matrices[outcome.factorsTarget] = outcome.factors;
  if (outcome.target != kNoMatrix) m.Matrices[outcome.target] = outcome.block;
  if (placement == Placement::DropIntoX) {
    DropStack(m, true);
    m.X = outcome.x;
  } else if (placement == Placement::ReplaceX) {
    // The old X has to be saved before the next line overwrites it.
    m.LastX = m.X;
    m.X = outcome.x;
  }
  ShowXAndFinish(m, kLiftEnable);
}

// / divides by a number, or with a matrix in X solves a system.
MatrixOutcome MatrixDivide(MatrixSet matrices, int result, Value y, Value x) {
  // Only X decides here. With a number in X, the descriptor must be in Y, and its matrix is
  // divided by that number.
  return IsDescriptor(x) ? SolveSystem(matrices, result, y, x)
                         : MatrixDivideByNumber(matrices, result, y, x);
}

struct ArithmeticRoute {
  NumberArithmetic number;
  MatrixOperation matrix;
};

// MatrixArithmeticKey searches this by comparing function addresses, so callers must pass exactly
// these number routines; another one ends in the descriptor error.
const ArithmeticRoute kArithmeticRoutes[] = {
    {ArithmeticAdd, MatrixAdd},
    {ArithmeticSubtract, MatrixSubtract},
    {ArithmeticMultiply, MatrixMultiply},
    {ArithmeticDivide, MatrixDivide},
};

struct MatrixFunction {
  MatrixOperation operation;
  Placement placement;
  bool numberSkipsLine;  // with a number in X nothing is computed, a line is skipped
};

// MATRIX 2 to MATRIX 9.
const MatrixFunction kMatrixFunctions[] = {
    {ToBlockForm, Placement::KeepStack, false},      {FromBlockForm, Placement::KeepStack, false},
    {TransposeInPlace, Placement::KeepStack, false}, {TransposeTimes, Placement::DropIntoX, false},
    {Residual, Placement::DropIntoX, false},         {RowNorm, Placement::ReplaceX, true},
    {FrobeniusNorm, Placement::ReplaceX, true},      {Determinant, Placement::ReplaceX, false},
};
constexpr int kFirstMatrixFunction = 2;

}  // namespace

void MatrixArithmeticKey(MachineState& m, NumberArithmetic operation) {
  for (const ArithmeticRoute& route : kArithmeticRoutes) {
    if (route.number == operation) {
      Run(m, route.matrix, Placement::DropIntoX);
      return;
    }
  }
  ShowError(m, kErrorDescriptor);
}

void MatrixInverseKey(MachineState& m) {
  Run(m, Inverse, Placement::ReplaceX);
}

void MatrixFunctionKey(MachineState& m, int digit) {
  // MATRIX 2 maps to index 0 and MATRIX 9 to index 7. The digit is not checked, so callers must
  // keep it within 2 to 9.
  const MatrixFunction& f = kMatrixFunctions[digit - kFirstMatrixFunction];
  // For the two norms a number in X is no error: X stays and a program line is skipped, so a
  // program can use the key to tell a matrix from a number.
  if (f.numberSkipsLine && !IsDescriptor(m.X)) {
    SkipLine(m);
    ShowXAndFinish(m, kLiftEnable);
    return;
  }
  Run(m, f.operation, f.placement);
}

bool FormTransformKey(MachineState& m, bool toPartitioned) {
  // Runs before the test, so the entry has ended even when the answer is false.
  TerminateEntry(m);
  if (!IsDescriptor(m.X)) return false;
  Run(m, toPartitioned ? ToPartitionedForm : ToComplexForm, Placement::KeepStack);
  return true;
}

}  // namespace quillix
