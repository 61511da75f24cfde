#include "keys/matrix_operands.h"

#include "base/rounding.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/stack.h"
#include "core/state.h"
#include "matrix/element_access.h"
#include "matrix/matrix_operation.h"
#include "matrix/matrix_storage.h"

namespace quillix {
namespace {

constexpr int kRowRegister = 0;
constexpr int kColumnRegister = 1;

// The operations of the STO + - x / and RCL + - x / prefixes, in key order.
constexpr ElementOperation kArithmeticOperations[] = {
    ElementOperation::Add, ElementOperation::Subtract, ElementOperation::Multiply,
    ElementOperation::Divide};

// How a STO or RCL state combines the element with X.
ElementOperation OperationOf(int state) {
  if (IsStoArithmetic(state)) return kArithmeticOperations[state - kPrefixStoAdd];
  if (IsRclArithmetic(state)) return kArithmeticOperations[state - kPrefixRclAdd];
  return ElementOperation::Plain;
}

bool IsUserStep(int s) {
  return s == kPrefixUserSto || s == kPrefixUserRcl;
}

// The element (R0, R1) addressed by STO, RCL and x><.
struct IndexedElement {
  double row = 0.0;
  double column = 0.0;
};

IndexedElement IndexRegisters(const MachineState& m) {
  return {IndexValue(m.Registers[kRowRegister].re), IndexValue(m.Registers[kColumnRegister].re)};
}

// Only for indices that passed CheckIndices.
double& ElementOf(MatrixBlock& b, const IndexedElement& e) {
  return ElementAt(b, static_cast<int>(e.row), static_cast<int>(e.column));
}
double ElementOf(const MatrixBlock& b, const IndexedElement& e) {
  return ElementAt(b, static_cast<int>(e.row), static_cast<int>(e.column));
}

// u STO and u RCL steps always advance; from the keyboard USER mode does.
bool AdvanceAllowed(const MachineState& m, int state) {
  return IsUserStep(state) || (!m.Work.ProgramRunning && m.Mode.UserMode != 0);
}

StatusCode AdvanceIndexRegisters(MachineState& m, const MatrixBlock& b) {
  const IndexAdvance next =
      AdvanceIndices(b, m.Registers[kRowRegister].re, m.Registers[kColumnRegister].re);
  m.Registers[kRowRegister].re = next.r0;
  m.Registers[kColumnRegister].re = next.r1;
  return next.status;
}

// Indices first; then a descriptor in X is refused wherever X meets the
// element in arithmetic or an exchange.
StatusCode CheckElementAccess(const MachineState& m, const MatrixBlock& b, const IndexedElement& e,
                              bool usesX) {
  const StatusCode status = CheckIndices(b, e.row, e.column);
  if (status != kStatusOk) return status;
  return usesX && IsDescriptor(m.X) ? kErrorDescriptor : kStatusOk;
}

// The common end of a STO or RCL of an element: plain accesses move the
// index registers on when allowed, and the program line after a u STO or
// u RCL step is skipped once the last element has been used.
void FinishElementAccess(MachineState& m, int state, ElementOperation op, const MatrixBlock& b) {
  if (op == ElementOperation::Plain && AdvanceAllowed(m, state) &&
      AdvanceIndexRegisters(m, b) == kStatusSkip && IsUserStep(state)) {
    SkipLine(m);
  }
  ShowXAndFinish(m, kLiftEnable);
}

void SetXToNumber(MachineState& m, double re) {
  m.X.re = re;
  m.X.im = 0.0;
  m.X.tag = kTagNumber;
}

void RecallElement(MachineState& m, int letter) {
  const int state = m.Mode.PrefixState;
  const MatrixBlock& b = m.Matrices[letter];
  const IndexedElement e = IndexRegisters(m);
  const ElementOperation op = OperationOf(state);
  const StatusCode status = CheckElementAccess(m, b, e, op != ElementOperation::Plain);
  if (status != kStatusOk) return ShowError(m, status);
  const ElementResult r = RecalledElement(op, m.X.re, ElementOf(b, e));
  if (r.status != kStatusOk) return ShowError(m, r.status);
  NoteOverflow(m, r.overflow);
  if (op == ElementOperation::Plain) LiftStack(m);
  SetXToNumber(m, r.value);
  m.Mode.EntryState = kComputed;
  FinishElementAccess(m, state, op, b);
}

void StoreElement(MachineState& m, int letter) {
  // A key held until "NULL" stores nothing.
  if (m.Work.HoldExpired) return ShowXAndFinish(m, kLiftEnable);
  const int state = m.Mode.PrefixState;
  MatrixBlock& b = m.Matrices[letter];
  const IndexedElement e = IndexRegisters(m);
  const ElementOperation op = OperationOf(state);
  const StatusCode status = CheckElementAccess(m, b, e, op != ElementOperation::Plain);
  if (status != kStatusOk) return ShowError(m, status);
  double& element = ElementOf(b, e);
  const ElementResult r = StoredElement(op, element, m.X.re);
  if (r.status != kStatusOk) return ShowError(m, r.status);
  NoteOverflow(m, r.overflow);
  element = r.value;
  b.decomposed = 0;
  FinishElementAccess(m, state, op, b);
}

// RCL g: the row in Y, the column in X.
void RecallElementAt(MachineState& m, int letter) {
  const MatrixBlock& b = m.Matrices[letter];
  const IndexedElement e{IndexValue(m.Y.re), IndexValue(m.X.re)};
  if (CheckIndices(b, e.row, e.column) != kStatusOk) return ShowError(m, kErrorIndex);
  bool overflow = false;
  const double value = RoundToTenDigits(ElementOf(b, e), overflow);
  NoteOverflow(m, overflow);
  DropStack(m, false);
  SetXToNumber(m, value);
  m.Mode.EntryState = kComputed;
  ShowXAndFinish(m, kLiftEnable);
}

// STO g: Z goes into the element (Y, X); the stack drops twice, so X shows
// the stored value.
void StoreElementAt(MachineState& m, int letter) {
  MatrixBlock& b = m.Matrices[letter];
  const IndexedElement e{IndexValue(m.Y.re), IndexValue(m.X.re)};
  if (CheckIndices(b, e.row, e.column) != kStatusOk) return ShowError(m, kErrorIndex);
  bool overflow = false;
  ElementOf(b, e) = RoundToTenDigits(m.Z.re, overflow);
  NoteOverflow(m, overflow);
  b.decomposed = 0;
  DropStack(m, false);
  DropStack(m, false);
  ShowXAndFinish(m, kLiftEnable);
}

void ExchangeElement(MachineState& m, int letter) {
  MatrixBlock& b = m.Matrices[letter];
  const IndexedElement e = IndexRegisters(m);
  const StatusCode status = CheckElementAccess(m, b, e, true);
  if (status != kStatusOk) return ShowError(m, status);
  double& element = ElementOf(b, e);
  const double x = m.X.re;
  bool overflow = false;
  SetXToNumber(m, RoundToTenDigits(element, overflow));
  NoteOverflow(m, overflow);
  element = x;
  b.decomposed = 0;
  m.Mode.EntryState = kComputed;
  ShowXAndFinish(m, kLiftEnable);
}

void Dimension(MachineState& m, int letter) {
  if (DimensionMatrix(m.Matrices[letter], m.Y.re, m.X.re) != kStatusOk) {
    return ShowError(m, kErrorMemory);
  }
  ShowXAndFinish(m, kLiftEnable);
}

// STO MATRIX: a copy of the matrix X names, or X in every element.
void StoreMatrix(MachineState& m, int letter) {
  if (IsDescriptor(m.X)) {
    const int source = MatrixIndexOf(m.X);
    if (!IsMatrixIndex(source)) return ShowError(m, kErrorMatrixArgument);
    CopyMatrix(m.Matrices[letter], m.Matrices[source]);
  } else {
    FillMatrix(m.Matrices[letter], m.X.re);
  }
  ShowXAndFinish(m, kLiftEnable);
}

void RecallDescriptor(MachineState& m, int letter) {
  LiftStack(m);
  m.X = MakeDescriptor(letter);
  m.Mode.EntryState = kComputed;
  ShowXAndFinish(m, kLiftEnable);
}

void RecallDimensions(MachineState& m, int letter) {
  LiftStack(m);
  LiftStack(m);
  m.Y = MakeNumber(m.Matrices[letter].rows);
  m.X = MakeNumber(m.Matrices[letter].cols);
  ShowXAndFinish(m, kLiftEnable);
}

void DesignateResult(MachineState& m, int letter) {
  m.Mode.ResultMatrix = letter;
  SetPrefix(m, kNoPrefix);
  ShowXAndFinish(m, kLiftUnchanged);
}

using LetterAction = void (*)(MachineState&, int);

struct LetterRoute {
  int state;
  LetterAction action;
};

const LetterRoute kLetterRoutes[] = {
    {kPrefixRclG, RecallElementAt},     {kPrefixStoG, StoreElementAt},
    {kPrefixExchange, ExchangeElement}, {kPrefixDim, Dimension},
    {kPrefixStoMatrix, StoreMatrix},    {kPrefixRclMatrix, RecallDescriptor},
    {kPrefixRclDim, RecallDimensions},  {kPrefixResult, DesignateResult},
};

LetterAction ActionOf(int state) {
  if (IsRecallState(state)) return RecallElement;
  if (IsStoreState(state)) return StoreElement;
  for (const LetterRoute& route : kLetterRoutes) {
    if (route.state == state) return route.action;
  }
  return nullptr;
}

}  // namespace

bool MatrixLetterOperand(MachineState& m, int letter) {
  const LetterAction action = ActionOf(m.Mode.PrefixState);
  if (action == nullptr) return false;
  action(m, letter);
  return true;
}

}  // namespace quillix
