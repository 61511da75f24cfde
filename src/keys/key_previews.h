// What keys show while they are held down: the matrix element a STO or RCL
// will touch, the matrix an operation will fill, X's mantissa or imaginary
// part. The program-line previews of SST are the program layer's
// (SstKeyDown). Nothing here changes the stack or the registers.
#pragma once

#include <span>
#include <string>

#include "base/value.h"
#include "matrix/matrix_block.h"

namespace quillix {

struct MachineState;

inline constexpr int kHoldTimeoutMilliseconds = 3000;

// The common ending of the element and result previews: the text replaces the
// display, and the hold timer starts, which turns a preview held too long
// into "NULL" and cancels the key.
void ShowHoldPreview(MachineState& m, const std::string& text);

// f then <-: the ten digits of |X| without point, sign or exponent.
void ShowMantissa(MachineState& m);
// f (i) in complex mode: X's imaginary part.
void ShowImaginaryPart(MachineState& m);

// The matrix operations whose result matrix a held key previews.
enum class ResultPreview { Inverse, Sum, Product, Quotient, Matrix5, Matrix6, Matrix9 };

// Whether the operation would fill the result matrix `result`, given the
// operands Y and X: only then is the result previewed.
bool ResultPreviewApplies(ResultPreview kind, std::span<const MatrixBlock, kMatrixCount> matrices,
                          int result, const Value& y, const Value& x);

// The key-down handlers of the key table.
void BackArrowKeyDown(MachineState& m);
void CosKeyDown(MachineState& m);
void SqrtKeyDown(MachineState& m);
void ExpKeyDown(MachineState& m);
void CommonExpKeyDown(MachineState& m);
void PowerKeyDown(MachineState& m);
void ReciprocalKeyDown(MachineState& m);
void SumKeyDown(MachineState& m);  // + and -
void MultiplyKeyDown(MachineState& m);
void DivideKeyDown(MachineState& m);
void DigitKeyDown(MachineState& m);  // 5, 6 and 9 after f MATRIX

}  // namespace quillix
