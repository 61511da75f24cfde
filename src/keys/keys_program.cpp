// The stack, register and program cells: Σ+, x<>y, R-DOWN, STO, RCL, GTO,
// GSB, SST, R/S, ON, the f and g prefixes and the extra cells of column 10.
#include "core/display.h"
#include "core/entry.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/screens.h"
#include "core/stack.h"
#include "core/state.h"
#include "keys/frames.h"
#include "keys/keys.h"
#include "keys/program_mode_keys.h"
#include "keys/special_keys.h"
#include "keys/statistics_keys.h"
#include "math/normal_distribution.h"
#include "math/real_functions.h"
#include "program/execution.h"
#include "program/flow_control.h"

namespace quillix {
namespace {

constexpr int kHoldMilliseconds = 1000;

void ClearRegistersKey(MachineState& m) {
  ClearRegisters(m);
  ShowXAndFinish(m, kLiftUnchanged);
}

void ClearProgramKey(MachineState& m) {
  GoToLine(m, 0);  // the program itself stays
  ShowXAndFinish(m, kLiftEnable);
}

void ToggleUserKey(MachineState& m) {
  TerminateEntry(m);
  SetPrefix(m, kNoPrefix);
  m.Mode.UserMode = m.Mode.UserMode ? 0 : 1;
  ShowXAndFinish(m, kLiftUnchanged);
}

bool MemoryWindowAvailable(const MachineState& m) {
  return m.Work.LayoutType >= 1 && m.Work.LayoutType <= 3;
}

}  // namespace

void SigmaPlusKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (IsFState(state)) {
    LinearRegressionKey(m);
  } else if (IsGState(state)) {
    RemoveKey(m);
  } else if (state == kPrefixRcl) {
    RecallSumsKey(m);
  } else {
    AccumulateKey(m);  // also after STO and in every other state
  }
}

void ExchangeKey(MachineState& m) {
  TerminateEntry(m);
  const int state = m.Mode.PrefixState;
  if (IsFState(state)) {
    ClearRegistersKey(m);
  } else if (IsGState(state)) {
    OneOperand(m, RoundToDisplay);
  } else {
    ExchangeXYKey(m);
  }
}

void RollDownCellKey(MachineState& m) {
  TerminateEntry(m);
  const int state = m.Mode.PrefixState;
  if (IsFState(state)) {
    ClearProgramKey(m);
  } else if (IsGState(state)) {
    RollUpKey(m);
  } else {
    RollDownKey(m);
  }
}

void StoKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (state == kPrefixSto) {
    SetPrefixClearingDot(m, 0);
  } else if (IsFState(state)) {
    OneOperand(m, FractionalPartOf);
  } else if (IsGState(state)) {
    OneOperand(m, IntegerPartOf);
  } else {
    SetPrefixClearingDot(m, kPrefixSto);
  }
}

void RclKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (state == kPrefixRcl) {
    SetPrefixClearingDot(m, 0);
  } else if (IsFState(state)) {
    ToggleUserKey(m);
  } else if (IsGState(state) && MemoryWindowAvailable(m)) {
    SetPrefix(m, kNoPrefix);
    ToggleMemoryWindow(m);
  } else {
    SetPrefixClearingDot(m, kPrefixRcl);
  }
}

void GtoKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (IsFState(state)) {
    SetPrefix(m, kPrefixHyp);
  } else if (IsGState(state)) {
    SetPrefix(m, kPrefixInverseHyp);
  } else {
    SetPrefixClearingDot(m, kPrefixGto);
  }
}

void GsbKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (IsFState(state)) {
    ClearSumsKey(m);
  } else if (state == kPrefixG) {
    ReturnFromSubroutine(m);
  } else {
    SetPrefixClearingDot(m, kPrefixGsb);
  }
}

void SstKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (state == kNoPrefix || state == kPrefixExponent) {
    SingleStepKey(m);
  } else if (IsGState(state)) {
    BackStepKey(m);  // RCL g and STO g too: their key-down showed the line before
  } else if (IsFState(state)) {
    m.Work.LinePreviewShown = false;
    SetPrefix(m, kNoPrefix);  // f SST has no function: a plain cancel keeps the stack lift
  } else {
    m.Work.LinePreviewShown = false;
    CancelWithRedisplay(m);
  }
}

void RunStopKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (state == kPrefixG) {
    EnterProgramMode(m);
  } else if (state == kNoPrefix || state == kPrefixExponent) {
    RunOrStop(m);
  } else if (state == kPrefixF) {
    PauseKey(m);
  } else {
    CancelWithRedisplay(m);
  }
}

void OnKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (state == kPrefixRclG) {
    SpecialKeystroke(m, SpecialKey::On);
  } else if (state == kNoPrefix || state == kPrefixExponent) {
    TerminateEntry(m);
    ExitApplication(m);
  } else {
    CancelWithRedisplay(m);
  }
}

void FKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (state == kPrefixF) {
    m.Work.MantissaPeekArmed = false;
    SetPrefix(m, kNoPrefix);
    return;
  }
  if (state == kPrefixRclG) {
    SpecialKeystroke(m, SpecialKey::F);
    return;
  }
  m.Work.MantissaPeekArmed = true;
  if (state == kPrefixRcl) {
    SetPrefix(m, kPrefixRclF);
  } else if (state == kPrefixSto) {
    SetPrefix(m, kPrefixStoF);
  } else {
    SetPrefix(m, kPrefixF);
  }
}

void GKey(MachineState& m) {
  const int state = m.Mode.PrefixState;
  if (state == kPrefixG) {
    SetPrefix(m, kNoPrefix);
  } else if (state == kPrefixRcl) {
    SetPrefix(m, kPrefixRclG);
  } else if (state == kPrefixSto) {
    SetPrefix(m, kPrefixStoG);
  } else {
    SetPrefix(m, kPrefixG);
  }
}

// The key is not programmable: program mode records no step for it, so this
// handler never runs from a program.
void NormalDistributionKey(MachineState& m) {
  const bool inverse = IsGState(m.Mode.PrefixState);
  OneOperand(m, inverse ? NormalQuantile : NormalCdf);
}

void MemoryWindowKey(MachineState& m) {
  SetPrefix(m, kNoPrefix);
  ToggleMemoryWindow(m);
}

void NoAction(MachineState&) {}

// The display keeps what it shows for a second; EndDisplayHold brings X
// back. A timer, not a sleep, so the window keeps painting meanwhile.
void HoldKey(MachineState& m) {
  m.Work.DisplayHeld = true;
  m.platform->StartTimer(TimerId::DisplayHold, kHoldMilliseconds);
}

void EndDisplayHold(MachineState& m) {
  m.platform->StopTimer(TimerId::DisplayHold);
  if (!m.Work.DisplayHeld) return;
  m.Work.DisplayHeld = false;
  TerminateEntry(m);
  ShowXAndFinish(m, kLiftUnchanged);
}

void ExitApplication(MachineState& m) {
  for (TimerId id : {TimerId::Pause, TimerId::Run, TimerId::Hold}) m.platform->StopTimer(id);
  ClearFlag(m, kFlagOverflow);
  m.platform->RequestExit();
}

}  // namespace quillix
