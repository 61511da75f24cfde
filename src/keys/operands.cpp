#include "keys/operands.h"

#include <algorithm>
#include <cmath>

#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "core/step_code.h"
#include "keys/frames.h"
#include "keys/keys.h"
#include "keys/matrix_operands.h"
#include "keys/registers_and_arithmetic.h"
#include "program/evaluation.h"
#include "program/flow_control.h"
#include "program/integration.h"
#include "program/solve.h"

namespace quillix {
namespace {

constexpr int kLetterCount = 5;
constexpr int kHighestIndirectRegister = 65;

// Takes the dot pending after the prefix: it adds 10 to a register number.
int TakeDot(MachineState& m) {
  const int dot = m.Work.DotFlag;
  // Clearing on read confines the dot to one operand; otherwise the next digit would add 10 as
  // well.
  m.Work.DotFlag = 0;
  return dot;
}

void SetDisplayMode(MachineState& m, int mode, int digits) {
  m.Mode.EntryState = kComputed;
  m.Mode.DisplayMode = mode;
  m.Mode.DisplayDigits = digits;
  ShowXAndFinish(m, kLiftUnchanged);
}

int DisplayModeOf(int state) {
  if (state == kPrefixFix) return kModeFix;
  if (state == kPrefixSci) return kModeSci;
  return kModeEng;
}

void ChangeFlag(MachineState& m, int state, int flag) {
  if (state == kPrefixCf) {
    ClearFlag(m, flag);
  } else {
    SetFlag(m, flag);
  }
  ShowXAndFinish(m, kLiftEnable);
}

void GoToLineDigit(MachineState& m, int digit) {
  m.Work.LineDigitCount += 1;
  m.Work.LineNumberValue = m.Work.LineNumberValue * 10 + digit;
  if (m.Work.LineDigitCount < 3) return;
  // A number keyed before GTO CHS is still only text; it must reach X before
  // the finish (or the message) discards the entry text.
  TerminateEntry(m);
  const int line = m.Work.LineNumberValue;
  // A line equal to StepCount is still valid, and so is 0, the top of memory.
  if (line > m.Mode.StepCount) {
    ShowError(m, kErrorLabel);
    return;
  }
  GoToLine(m, line);
  ShowXAndFinish(m, kLiftEnable);
}

void FunctionOfLabel(MachineState& m, int code) {
  // Read before SetPrefix clears the state; afterwards SOLVE could not be told from integration.
  const bool solve = m.Mode.PrefixState == kPrefixSolve;
  SetPrefix(m, kNoPrefix);
  InvokeFunction(m, solve ? SolveMachine() : IntegrationMachine(), code);
}

bool IsDescriptorState(int s) {
  return IsRecallState(s) || IsStoreState(s) || s == kPrefixRclG || s == kPrefixStoG ||
         s == kPrefixExchange;
}

// Registers reached through RI: the integer part of |RI| must stay below 66.
bool IndirectRegister(MachineState& m, int& index) {
  // Tested as a double before the cast, so a huge RI cannot overflow int. On failure index keeps
  // its old value and the error is already shown.
  const double i = IndirectIndex(m);
  if (i >= kRegisterI) {
    ShowError(m, kErrorIndex);
    return false;
  }
  index = static_cast<int>(i);
  return true;
}

// FIX I, SCI I, ENG I: the digits come from RI, clamped to 0-9.
void DisplayModeFromIndex(MachineState& m, int state, const Value& ri) {
  TerminateEntry(m);
  if (IsDescriptor(ri)) {
    ShowError(m, kErrorDescriptor);
    return;
  }
  // The limits are tested before the cast: 3.7 gives 3, -2 gives 0 and 12 gives 9.
  const int digits = ri.re < 0 ? 0 : ri.re > 9 ? 9 : static_cast<int>(ri.re);
  SetDisplayMode(m, DisplayModeOf(state), digits);
}

// SF I, CF I: flag numbers outside 0-9 change nothing.
void FlagFromIndex(MachineState& m, int state, const Value& ri) {
  TerminateEntry(m);
  if (IsDescriptor(ri)) {
    ShowError(m, kErrorDescriptor);
    return;
  }
  // Sign and fraction are dropped, so -3.8 means flag 3. A number such as 12 is passed on as -1,
  // and the key still finishes normally.
  const double flag = std::trunc(std::fabs(ri.re));
  ChangeFlag(m, state, flag <= 9 ? static_cast<int>(flag) : -1);
}

// DIM I, RCL DIM I: RI must name a matrix.
void MatrixFromIndex(MachineState& m, const Value& ri) {
  TerminateEntry(m);
  if (!IsDescriptor(ri)) {
    ShowError(m, kErrorMatrixArgument);
    return;
  }
  LetterOperand(m, static_cast<int>(ri.re));
}

}  // namespace

void DigitOperand(MachineState& m, int digit) {
  const int state = m.Mode.PrefixState;
  if (state == kPrefixExponent) {
    EnterExponentDigit(m, digit);
    return;
  }
  if (state == kPrefixGtoLine) {
    GoToLineDigit(m, digit);
    return;
  }
  const bool registerState =
      IsRecallState(state) || IsStoreState(state) || state == kPrefixExchange ||
      state == kPrefixGto || state == kPrefixGsb || state == kPrefixSolve ||
      state == kPrefixIntegrate || state == kPrefixDse || state == kPrefixIsg;
  // States outside this test treat the digit as plain entry, which must not be terminated first.
  // The range test depends on the numeric order of the prefix states from FIX to SF.
  if (!registerState && !(state >= kPrefixFix && state <= kPrefixSf) && state != kPrefixFlagTest &&
      state != kPrefixTest && state != kPrefixLabel) {
    EnterDigit(m, digit);
    return;
  }
  TerminateEntry(m);
  const int dot = TakeDot(m);
  // With the dot pending, 3 becomes register 13. Labels take digit and dot separately, and the
  // display modes, flags and tests use the bare digit.
  const int reg = digit + 10 * dot;
  if (IsRecallState(state)) {
    RecallKey(m, reg);
  } else if (IsStoreState(state)) {
    StoreKey(m, reg);
  } else if (state == kPrefixExchange) {
    ExchangeRegisterKey(m, reg);
  } else if (state == kPrefixGto) {
    SetPrefix(m, kNoPrefix);
    GoToLabel(m, DigitLabelCode(digit, dot));
  } else if (state == kPrefixGsb) {
    SetPrefix(m, kNoPrefix);
    GoSubLabel(m, DigitLabelCode(digit, dot));
  } else if (state == kPrefixSolve || state == kPrefixIntegrate) {
    FunctionOfLabel(m, DigitLabelCode(digit, dot));
  } else if (state >= kPrefixFix && state <= kPrefixEng) {
    SetDisplayMode(m, DisplayModeOf(state), digit);
  } else if (state == kPrefixCf || state == kPrefixSf) {
    ChangeFlag(m, state, digit);
  } else if (state == kPrefixLabel) {
    ShowXAndFinish(m, kLiftUnchanged);  // a label does nothing when run
  } else if (state == kPrefixFlagTest) {
    FlagTestKey(m, digit);
  } else if (state == kPrefixTest) {
    TestKey(m, digit);
  } else {
    // DSE and ISG end up here. A state admitted by the test above without a branch of its own
    // would run as DSE.
    LoopOnRegister(m, reg, state == kPrefixIsg);
  }
}

void LetterOperand(MachineState& m, int letter) {
  TerminateEntry(m);
  const int state = m.Mode.PrefixState;
  // The letter may come from the contents of RI instead of a key, so its range is checked here.
  if (letter < 0 || letter >= kLetterCount) {
    ShowError(m, kErrorIndex);
    return;
  }
  switch (state) {
    // A letter after f alone calls its label exactly as GSB does.
    case kPrefixF:
    case kPrefixGsb:
      SetPrefix(m, kNoPrefix);
      GoSubLabel(m, LetterLabelCode(letter));
      return;
    case kPrefixGto:
      SetPrefix(m, kNoPrefix);
      GoToLabel(m, LetterLabelCode(letter));
      return;
    case kPrefixSolve:
    case kPrefixIntegrate:
      FunctionOfLabel(m, LetterLabelCode(letter));
      return;
    case kPrefixHold:
      HoldKey(m);
      return;
    case kPrefixLabel:
      ShowXAndFinish(m, kLiftUnchanged);
      return;
    default:
      break;
  }
  // A false result means nothing was done, so the loop keys and the final fallback, which drops
  // the prefix, can still run.
  if (MatrixLetterOperand(m, letter)) return;
  if (state == kPrefixDse || state == kPrefixIsg) {
    LoopOnElement(m, letter, state == kPrefixIsg);
    return;
  }
  SetPrefix(m, kNoPrefix);
  ShowXAndFinish(m, kLiftEnable);
}

bool IndexRegisterOperand(MachineState& m) {
  const int state = m.Mode.PrefixState;
  const Value ri = m.Registers[kRegisterI];
  if (IsRecallState(state)) {
    RecallKey(m, kRegisterI);
  } else if (IsStoreState(state)) {
    StoreKey(m, kRegisterI);
  } else if (state == kPrefixExchange) {
    ExchangeRegisterKey(m, kRegisterI);
  } else if (state == kPrefixGto || state == kPrefixGsb) {
    TerminateEntry(m);
    GoToIndexed(m, state == kPrefixGsb);
  } else if (state >= kPrefixFix && state <= kPrefixEng) {
    DisplayModeFromIndex(m, state, ri);
  } else if (state == kPrefixCf || state == kPrefixSf) {
    FlagFromIndex(m, state, ri);
  } else if (state == kPrefixDim || state == kPrefixRclDim) {
    MatrixFromIndex(m, ri);
  } else if (state == kPrefixFlagTest) {
    FlagTestIndexed(m);
  } else if (state == kPrefixDse || state == kPrefixIsg) {
    LoopOnRegister(m, kRegisterI, state == kPrefixIsg);
  } else {
    return false;
  }
  return true;
}

bool IndirectOperand(MachineState& m) {
  const int state = m.Mode.PrefixState;
  const Value ri = m.Registers[kRegisterI];
  // Must come before the numeric branches: with the descriptor of matrix B (1) in RI, STO (i) acts
  // as STO B instead of reading 1 as a register number.
  if (IsDescriptor(ri) && IsDescriptorState(state)) {
    LetterOperand(m, static_cast<int>(ri.re));
    return true;
  }
  int index = 0;
  if (IsRecallState(state)) {
    TerminateEntry(m);
    if (IndirectRegister(m, index)) RecallKey(m, index);
  } else if (IsStoreState(state)) {
    TerminateEntry(m);
    if (IndirectRegister(m, index)) StoreKey(m, index);
  } else if (state == kPrefixExchange) {
    TerminateEntry(m);
    if (IndirectRegister(m, index)) ExchangeRegisterKey(m, index);
  } else if (state == kPrefixRclG || state == kPrefixStoG || state == kPrefixDim) {
    // RCL g and STO g arrive here with a plain number in RI, since a descriptor has already gone
    // to LetterOperand.
    CancelWithRedisplay(m);
  } else if (state == kPrefixRclDim) {
    TerminateEntry(m);
    LiftStack(m);
    m.X = MakeNumber(kHighestIndirectRegister);
    ShowXAndFinish(m, kLiftEnable);
  } else if (state == kPrefixDse || state == kPrefixIsg) {
    // Unlike STO and RCL, the loop keys reach RI itself through (i).
    const double i = std::min(IndirectIndex(m), static_cast<double>(kRegisterCount));
    // Capping before the cast keeps a huge index within int. An index past the end is handed on as
    // kRegisterCount, not refused here.
    LoopOnRegister(m, static_cast<int>(i), state == kPrefixIsg);
  } else {
    return false;
  }
  return true;
}

}  // namespace quillix
