/*
 * Puts messages on the display and takes them off again. A settled message sets EntryState to
 * kMessageShown, which ErrorShowing tests; ClearMessage ends that state and restores the program
 * line or X.
 */
#include "core/messages.h"

#include "core/display.h"
#include "core/entry.h"
#include "core/listing.h"
#include "core/prefix.h"
#include "core/state.h"

namespace quillix {
namespace {

// A failed operation's status is used directly as the slot, so the positions must match the status
// values.
constexpr std::string_view kMessageTable[kMessageSlots] = {
    "ERROR 0", "ERROR 1", "ERROR 2", "ERROR 3",  "ERROR 4",  "ERROR 5",
    "ERROR 6", "ERROR 7", "ERROR 8", "",         "ERROR 10", "ERROR 11",
    "",        "",        "NULL",    "PR ERROR", "RUNNING",
};

}  // namespace

std::string_view MessageText(int slot) {
  if (slot < 0 || slot >= kMessageSlots) return {};
  return kMessageTable[slot];
}

void ShowMessage(MachineState& m, int slot, bool settle) {
  if (settle) {
    m.Mode.EntryState = kMessageShown;
    SetPrefix(m, kNoPrefix);
  }
  m.Display.Text = std::string(MessageText(slot));
  m.Display.ExponentText.clear();
}

bool ErrorShowing(const MachineState& m) {
  return m.Mode.EntryState == kMessageShown;
}

void ShowError(MachineState& m, int status) {
  ShowMessage(m, status, true);
}

void ClearMessage(MachineState& m) {
  m.Mode.EntryState = kComputed;
  if (m.Work.ProgramMode) {
    ShowCurrentLine(m);
    return;
  }
  // Outside program mode, clearing a message also abandons a running SOLVE or integration and a
  // pending dot.
  m.Work.IntegrateActive = false;
  m.Work.SolveActive = false;
  m.Work.DotFlag = 0;
  ShowXAndFinish(m, kLiftEnable);
}

}  // namespace quillix
