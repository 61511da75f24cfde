#include "keys/dispatch.h"

#include "core/messages.h"
#include "core/screens.h"
#include "core/state.h"
#include "keys/key_handlers.h"
#include "keys/machine.h"

namespace quillix {

void OnKeyPress(MachineState& m, int column, int row) {
  if (m.Work.ScreenState != kCalculatorScreen) return;  // an information screen takes the tap
  if (!IsValidCell(column, row)) {
    m.Press.pressed = false;
    return;
  }
  m.Press.pressed = true;
  m.Press.cell = KeyCellId{column, row};
  // "NULL" belongs to the press that was held too long; a flag left over from
  // it would refuse the next store into a matrix element.
  m.Work.HoldExpired = false;
  if (!m.Work.ProgramMode && !IsBusy(m)) HandlersAt(m.Press.cell).KeyDownHandler(m);
  m.platform->RequestRedraw();
}

void OnKeyRelease(MachineState& m) {
  if (!m.Press.pressed) return;
  m.Press.pressed = false;
  if (!m.Work.HoldExpired) m.platform->StopTimer(TimerId::Hold);
  m.Work.MantissaPeekArmed = false;
  const KeyHandlers& cell = HandlersAt(m.Press.cell);
  if (ErrorShowing(m)) {
    ClearMessage(m);
  } else if (m.Work.ProgramMode) {
    m.Work.CurrentCell = m.Press.cell;
    cell.ProgramHandler(m);
  } else if (m.Work.PausePending) {
    m.Work.PausePending = false;
    m.platform->StopTimer(TimerId::Pause);
  } else if (m.Work.ProgramRunning || m.Work.WorkerActive) {
    m.platform->StopTimer(TimerId::Run);
    m.Work.ProgramRunning = false;
  } else {
    m.Work.CurrentCell = m.Press.cell;
    cell.RunHandler(m);
  }
  m.platform->RequestRedraw();
}

}  // namespace quillix
