/*
 * Sets up a new machine, turns timer ticks into display and state changes, and reports or ends a
 * run through flags in the working state that these functions share.
 */
#include "keys/machine.h"

#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "keys/keys.h"
#include "program/execution.h"

namespace quillix {

void StartWithDefaults(MachineState& m) {
  ResetWorking(m);
  InitProgramMemory(m);
  SetDefaults(m);
  // Copied after SetDefaults, so the working layout follows the default mode settings.
  m.Work.LayoutType = m.Mode.LayoutIndex;
  m.Mode.Reserved7 = 0;
  FinishOperation(m, kLiftEnable, 1);
  ShowX(m);
}

void OnTimer(MachineState& m, TimerId id) {
  switch (id) {
    case TimerId::Hold:
      m.Work.HoldExpired = true;
      m.Mode.PrefixState = kPrefixHold;
      m.platform->StopTimer(TimerId::Hold);
      ShowMessage(m, kMessageNull, false);
      break;
    case TimerId::Run: {
      // The display text itself is the blink's memory: "RUNNING" gives way to a blank, and
      // anything else to "RUNNING".
      const bool dark = m.Display.Text == MessageText(kMessageRunning);
      ShowMessage(m, dark ? kMessageBlank : kMessageRunning, false);
      break;
    }
    case TimerId::DisplayHold:
      EndDisplayHold(m);
      break;
    case TimerId::Pause:
      // A worker still finishing the PSE step keeps the timer, which comes
      // round again.
      if (!m.Work.WorkerActive) EndPause(m);
      break;
  }
  m.platform->RequestRedraw();
}

bool IsBusy(const MachineState& m) {
  return m.Work.ProgramRunning || m.Work.WorkerActive || m.Work.PausePending;
}

// WorkerActive is left alone, so IsBusy can still return true after this until the worker has
// finished.
void StopRun(MachineState& m) {
  m.Work.PausePending = false;
  m.platform->StopTimer(TimerId::Pause);
  m.platform->StopTimer(TimerId::Run);
  m.Work.ProgramRunning = false;
}

}  // namespace quillix
