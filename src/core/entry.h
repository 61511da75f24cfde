#pragma once

// Keying a number (digits, point, EEX, CHS, back arrow, CL x) and the ending every operation
// goes through: the entry turned into X, the stack lift set, X shown.

#include "core/display.h"
#include "core/prefix.h"
#include "core/state.h"

namespace quillix {

// Stack-lift values of FinishOperation.
inline constexpr int kLiftUnchanged = 0;
inline constexpr int kLiftEnable = 1;
inline constexpr int kLiftDisable = 2;

// Turns the number being keyed into X. Inline, as every key and every step
// of a program calls it; a number being keyed goes out of line.
inline void TerminateEntry(MachineState& m);
// TerminateEntry with a number being keyed.
void TerminateKeyedEntry(MachineState& m);
// The end of every operation.
inline void FinishOperation(MachineState& m, int lift, int clearImag);
inline void LiftStack(MachineState& m);
// The usual ending of a key: X shown, the operation finished with `lift`.
inline void ShowXAndFinish(MachineState& m, int lift);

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

inline void TerminateEntry(MachineState& m) {
  if (m.Mode.EntryState == kKeying) return TerminateKeyedEntry(m);
  if (m.Mode.PrefixState == kPrefixExponent) m.Mode.PrefixState = kNoPrefix;
  m.Work.ExponentEntry = 0;
  if (m.Mode.EntryState != kMessageShown) m.Mode.EntryState = kComputed;
}

inline void FinishOperation(MachineState& m, int lift, int clearImag) {
  m.Work.StartNewNumber = 1;
  m.Work.DigitCount = 0;
  m.Work.DecimalCount = -1;
  m.Work.ExponentEntry = 0;
  m.Mode.PrefixState = kNoPrefix;
  // Most operations find it "0" already: no string work then.
  std::string& entry = m.Display.EntryText;
  if (entry.size() != 1 || entry[0] != '0') entry.assign(1, '0');
  if (lift != kLiftUnchanged) {
    m.Work.StackLift = lift;
    m.Work.ClearImagOnEntry = clearImag;
  }
}

// DisplayHidden, inline: it holds for every step of a run on the worker.
inline bool DisplayHiddenWhileRunning(const MachineState& m) {
  return m.Work.WorkerActive && m.Work.ProgramRunning;
}

inline void LiftStack(MachineState& m) {
  if (m.Work.StackLift == kLiftEnable) {
    m.T = m.Z;
    m.Z = m.Y;
    m.Y = m.X;
  }
  if (m.Work.ClearImagOnEntry != 0) m.X.im = 0.0;
  m.Work.StackLift = kLiftEnable;
}

inline void ShowXAndFinish(MachineState& m, int lift) {
  if (!DisplayHiddenWhileRunning(m)) ShowX(m);
  FinishOperation(m, lift, 1);
}

}  // namespace quillix
