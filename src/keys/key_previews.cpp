/*
 * Decides on a key press whether to show a preview, and which. Letter keys and (i) go through
 * PreviewElementOf, which takes the row and column from R0 and R1 or from Y and X, depending on
 * the prefix. Operation keys go through PreviewResult, which asks ResultPreviewApplies whether the
 * operands fit. Both paths end in ShowHoldPreview, which starts the hold timer; the mantissa and
 * imaginary part set the hold prefix instead.
 */
#include "keys/key_previews.h"

#include <cmath>
#include <cstdio>

#include "core/display.h"
#include "core/entry.h"
#include "core/keytable.h"
#include "core/prefix.h"
#include "core/state.h"
#include "matrix/matrix_operation.h"
#include "matrix/matrix_storage.h"

namespace quillix {
namespace {

// The values serve as matrix indices, so A must stay 0 and the order must not change.
enum Letter { kLetterA, kLetterB, kLetterC, kLetterD, kLetterE };

constexpr int kRowRegister = 0;
constexpr int kColumnRegister = 1;
constexpr int kMantissaDigits = 10;

// RCL, STO, RCL f, STO f and f x><: the element comes from R0 and R1.
bool TakesIndexRegisters(int state) {
  switch (state) {
    case kPrefixRcl:
    case kPrefixSto:
    case kPrefixRclF:
    case kPrefixStoF:
    case kPrefixExchange:
      return true;
    default:
      return false;
  }
}

// RCL g and STO g: the element comes from Y (row) and X (column).
bool TakesStackIndices(int state) {
  return state == kPrefixRclG || state == kPrefixStoG;
}

std::string ElementText(int matrix, double row, double column) {
  char buffer[32];
  // Matrix 1, row 2, column 3 gives "B   2,3".
  std::snprintf(buffer, sizeof buffer, "%c   %d,%d", 'A' + matrix, static_cast<int>(row),
                static_cast<int>(column));
  return buffer;
}

// Indices are compared as doubles: R0 may hold 1E99.
void PreviewElement(MachineState& m, int matrix, double row, double column) {
  if (!IsMatrixIndex(matrix) || row == 0.0 || column == 0.0) return;
  const MatrixBlock& b = m.Matrices[matrix];
  // This test must precede ElementText, which casts the indices to int: a value like 1E99 does not
  // fit and the cast would be undefined.
  if (row > b.rows || column > b.cols) return;
  ShowHoldPreview(m, ElementText(matrix, row, column));
}

void PreviewElementFromRegisters(MachineState& m, int matrix) {
  const double row = IndexValue(m.Registers[kRowRegister].re);
  const double column = IndexValue(m.Registers[kColumnRegister].re);
  TerminateEntry(m);
  PreviewElement(m, matrix, row, column);
}

void PreviewElementFromStack(MachineState& m, int matrix) {
  // Ended first, so that a column number still being keyed is complete in X before it is read.
  TerminateEntry(m);
  if (IsDescriptor(m.X) || IsDescriptor(m.Y)) return;
  PreviewElement(m, matrix, IndexValue(m.Y.re), IndexValue(m.X.re));
}

// The element a STO, RCL or x>< of `matrix` is about to touch; false when the
// pending prefix does not address an element.
bool PreviewElementOf(MachineState& m, int matrix) {
  const int state = m.Mode.PrefixState;
  if (TakesIndexRegisters(state)) {
    PreviewElementFromRegisters(m, matrix);
  } else if (TakesStackIndices(state)) {
    PreviewElementFromStack(m, matrix);
  } else {
    return false;
  }
  return true;
}

std::string ResultText(const MachineState& m) {
  const int r = m.Mode.ResultMatrix;
  const MatrixBlock& b = m.Matrices[r];
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%c          %d     %d", 'A' + r, b.rows, b.cols);
  return buffer;
}

void PreviewResult(MachineState& m, ResultPreview kind) {
  TerminateEntry(m);
  // ResultText and the shape tests index the matrices with this value, so it is checked before
  // either runs.
  if (!IsMatrixIndex(m.Mode.ResultMatrix)) return;
  if (ResultPreviewApplies(kind, m.Matrices, m.Mode.ResultMatrix, m.Y, m.X)) {
    ShowHoldPreview(m, ResultText(m));
  }
}

void LetterKeyDown(MachineState& m, int letter) {
  PreviewElementOf(m, letter);
}

// The operands of a result preview: each either a number or a matrix.
struct Operands {
  std::span<const MatrixBlock, kMatrixCount> matrices;
  int result;
  int x;  // kNoMatrix for a number
  int y;
  bool xIsZero;

  bool XMatrix() const { return x != kNoMatrix; }
  bool YMatrix() const { return y != kNoMatrix; }
  // Valid just for a matrix index, so the tests below check XMatrix or YMatrix before they ask for
  // a size.
  int Rows(int k) const { return matrices[k].rows; }
  int Cols(int k) const { return matrices[k].cols; }
  bool ResultIsNeither() const { return result != x && result != y; }
};

bool SquareX(const Operands& o) {
  return o.XMatrix() && o.Rows(o.x) == o.Cols(o.x);
}

bool SumApplies(const Operands& o) {
  // One matrix and one number fit whatever the size; two numbers fill no matrix and end in false.
  if (o.XMatrix() != o.YMatrix()) return true;
  return o.XMatrix() && o.Cols(o.y) == o.Cols(o.x);
}

bool ProductApplies(const Operands& o) {
  if (o.XMatrix() != o.YMatrix()) return true;
  // Y of 2 by 3 and X of 3 by 4 fit, since Y's 3 columns meet X's 3 rows. The result must be a
  // third matrix, a rule that does not apply when one operand is a number.
  return o.XMatrix() && o.ResultIsNeither() && o.Cols(o.y) == o.Rows(o.x);
}

bool QuotientApplies(const Operands& o) {
  if (o.XMatrix() && !o.YMatrix()) return true;
  if (o.YMatrix() && !o.XMatrix()) return !o.xIsZero;
  // X and Y are of the same kind here, so XMatrix proves both are matrices. X of 3 by 3 and Y of 3
  // by 1 fit. The result may be Y's own matrix but not X's.
  return o.XMatrix() && SquareX(o) && o.Cols(o.x) == o.Rows(o.y) && o.result != o.x;
}

bool Matrix5Applies(const Operands& o) {
  // Rows are compared with rows here, unlike in ProductApplies: Y of 3 by 2 and X of 3 by 1 fit.
  return o.XMatrix() && o.YMatrix() && o.Rows(o.y) == o.Rows(o.x) && o.ResultIsNeither();
}

bool Matrix6Applies(const Operands& o) {
  // The result matrix must already have the shape of Y times X. With Y 3 by 3 and X 3 by 1 it has
  // to be 3 by 1.
  return o.XMatrix() && o.YMatrix() && o.Rows(o.y) == o.Rows(o.result) &&
         o.Cols(o.result) == o.Cols(o.x) && o.Cols(o.y) == o.Rows(o.x) && o.ResultIsNeither();
}

}  // namespace

void ShowHoldPreview(MachineState& m, const std::string& text) {
  m.Display.Text = text;
  m.Display.ExponentText.clear();
  // OnKeyRelease stops the Hold timer only while this flag is clear, so it must be false when the
  // timer starts.
  m.Work.HoldExpired = false;
  m.platform->StartTimer(TimerId::Hold, kHoldTimeoutMilliseconds);
}

void ShowMantissa(MachineState& m) {
  TerminateEntry(m);
  if (!IsDescriptor(m.X)) {
    char buffer[32];
    // For X = -123.45 this prints "1.234500000e+02". The first 11 characters are kept and the
    // point at position 1 is erased, leaving "1234500000".
    std::snprintf(buffer, sizeof buffer, "%.*e", kMantissaDigits - 1, std::fabs(m.X.re));
    std::string digits(buffer, buffer + kMantissaDigits + 1);  // d.ddddddddd
    digits.erase(1, 1);
    m.Display.Text = digits;
    m.Display.ExponentText.clear();
    m.Mode.EntryState = kComputed;
  }
  m.Work.MantissaPeekArmed = false;
  // Left for the release: a handler that finds this prefix, as DigitKey does, calls HoldKey
  // instead of its own function.
  SetPrefix(m, kPrefixHold);
}

void ShowImaginaryPart(MachineState& m) {
  SetPrefix(m, kPrefixHold);
  // The imaginary part is formatted as a number of its own, so m.X is not assigned here.
  FormatX(m, MakeNumber(m.X.im), m.Mode.DisplayDigits);
}

bool ResultPreviewApplies(ResultPreview kind, std::span<const MatrixBlock, kMatrixCount> matrices,
                          int result, const Value& y, const Value& x) {
  // A descriptor that names no matrix is neither a number nor a matrix.
  if (IsDescriptor(x) && MatrixIndexOf(x) == kNoMatrix) return false;
  if (IsDescriptor(y) && MatrixIndexOf(y) == kNoMatrix) return false;
  // After the two returns above, kNoMatrix can only mean a number. X counts as zero only when both
  // parts are zero, so 0 + 2i is still a usable divisor.
  const Operands o{matrices, result, MatrixIndexOf(x), MatrixIndexOf(y),
                   x.re == 0.0 && x.im == 0.0};
  switch (kind) {
    case ResultPreview::Inverse:
    case ResultPreview::Matrix9:
      return SquareX(o);
    case ResultPreview::Sum:
      return SumApplies(o);
    case ResultPreview::Product:
      return ProductApplies(o);
    case ResultPreview::Quotient:
      return QuotientApplies(o);
    case ResultPreview::Matrix5:
      return Matrix5Applies(o);
    case ResultPreview::Matrix6:
      return Matrix6Applies(o);
  }
  return false;
}

void BackArrowKeyDown(MachineState& m) {
  // OnKeyRelease clears the flag before it calls a handler, so a peek armed by that handler is
  // still set at the next press.
  if (m.Work.MantissaPeekArmed) ShowMantissa(m);
}

void CosKeyDown(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (state == kPrefixF) {
    if (FlagSet(m, kFlagComplex)) ShowImaginaryPart(m);
    // With f pending the key does not stand for the operand (i), so it stops here even when
    // complex mode is off.
    return;
  }
  // (i) as an operand names the element of the matrix RI describes.
  const Value& ri = m.Registers[kRegisterI];
  if (!IsDescriptor(ri)) return;
  // The index from RI needs no check here, as PreviewElement rejects one that names no matrix.
  PreviewElementOf(m, static_cast<int>(IndexValue(ri.re)));
}

void SqrtKeyDown(MachineState& m) {
  LetterKeyDown(m, kLetterA);
}
void ExpKeyDown(MachineState& m) {
  LetterKeyDown(m, kLetterB);
}
void CommonExpKeyDown(MachineState& m) {
  LetterKeyDown(m, kLetterC);
}
void PowerKeyDown(MachineState& m) {
  LetterKeyDown(m, kLetterD);
}

void ReciprocalKeyDown(MachineState& m) {
  // PreviewElementOf returns true for an element prefix even if the indices were out of range and
  // nothing was shown, so STO or RCL never falls through to the inverse.
  if (!PreviewElementOf(m, kLetterE)) PreviewResult(m, ResultPreview::Inverse);
}

void SumKeyDown(MachineState& m) {
  // With a prefix pending the key means something else, such as register arithmetic after STO, so
  // no result is announced.
  if (m.Mode.PrefixState == kNoPrefix) PreviewResult(m, ResultPreview::Sum);
}
void MultiplyKeyDown(MachineState& m) {
  if (m.Mode.PrefixState == kNoPrefix) PreviewResult(m, ResultPreview::Product);
}
void DivideKeyDown(MachineState& m) {
  if (m.Mode.PrefixState == kNoPrefix) PreviewResult(m, ResultPreview::Quotient);
}

void DigitKeyDown(MachineState& m) {
  if (m.Mode.PrefixState != kPrefixMatrix) return;
  // The pressed cell is used because OnKeyRelease sets m.Work.CurrentCell later, when the key
  // comes up.
  switch (LabelDigit(m.Press.cell)) {
    case 5:
      PreviewResult(m, ResultPreview::Matrix5);
      return;
    case 6:
      PreviewResult(m, ResultPreview::Matrix6);
      return;
    case 9:
      PreviewResult(m, ResultPreview::Matrix9);
      return;
    default:
      return;
  }
}

}  // namespace quillix
