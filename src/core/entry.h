#pragma once

// Keying a number (digits, point, EEX, CHS, back arrow, CL x) and the ending every operation
// goes through: the entry turned into X, the stack lift set, X shown.

namespace quillix {

struct MachineState;

// Stack-lift values of FinishOperation.
inline constexpr int kLiftUnchanged = 0;
inline constexpr int kLiftEnable = 1;
inline constexpr int kLiftDisable = 2;

// Turns the number being keyed into X.
void TerminateEntry(MachineState& m);
// The end of every operation.
void FinishOperation(MachineState& m, int lift, int clearImag);
void LiftStack(MachineState& m);
// The usual ending of a key: X shown, the operation finished with `lift`.
void ShowXAndFinish(MachineState& m, int lift);

// The number-entry keys.
void EnterDigit(MachineState& m, int digit);
void EnterDecimalPoint(MachineState& m);
void EnterExponent(MachineState& m);  // EEX
void EnterExponentDigit(MachineState& m, int digit);
void ChangeSign(MachineState& m);          // CHS with no prefix
void ChangeExponentSign(MachineState& m);  // CHS during exponent entry
void BackArrow(MachineState& m);
void ExponentBackArrow(MachineState& m);
void ClearXKey(MachineState& m);  // CL x

}  // namespace quillix
