/*
 * Carries out the clipboard commands on the machine. The commands for X share one test of whether
 * keys would be taken, cancel a pending prefix and then run the key's own operation. The program
 * commands turn steps into listing text and back, reaching the clipboard through the machine's
 * platform.
 */
#include "shell/desktop_clipboard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "core/listing.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "keys/clipboard.h"
#include "keys/keys.h"
#include "keys/machine.h"
#include "keys/program_listing.h"

namespace quillix {
namespace {

bool ClipboardKeysAllowed(const MachineState& m) {
  return !m.Work.ProgramMode && !IsBusy(m) && m.Mode.EntryState != kMessageShown;
}

}  // namespace

void CopyToDesktop(MachineState& m) {
  if (!ClipboardKeysAllowed(m)) return;
  SetPrefix(m, kNoPrefix);
  CopyXKey(m);
}

void PasteFromDesktop(MachineState& m) {
  if (!ClipboardKeysAllowed(m)) return;
  SetPrefix(m, kNoPrefix);
  PasteX(m);
}

void CopyProgramToDesktop(MachineState& m) {
  m.platform->SetClipboardText(ProgramListing(m));
}

void PasteProgramFromDesktop(MachineState& m) {
  if (!m.Work.ProgramMode || IsBusy(m)) return;
  // Without text on the clipboard nothing changes, not even a pending prefix.
  const std::optional<std::string> text = m.platform->ClipboardText();
  if (!text) return;
  std::vector<std::int32_t> steps;
  ListingProblem problem;
  // The listing is read whole into `steps` first, so the program is touched only once all of it is
  // known to read and fit.
  if (ReadListing(*text, ProgramRoom(m), steps, problem)) {
    SetPrefix(m, kNoPrefix);
    InsertListedSteps(m, steps);
    ShowCurrentLine(m);
    return;
  }
  // Read without the bound of the room left: a listing that reads then only
  // lacks room, as a step keyed into full memory does.
  std::vector<std::int32_t> unbounded;
  const bool lacksRoom = ReadListing(*text, kMaxSteps, unbounded, problem);
  // With room for 4 steps, a good listing of 10 fails the first reading and passes this one,
  // giving kErrorLabel; a garbled one fails both and gives kMessageReset.
  ShowError(m, lacksRoom ? kErrorLabel : kMessageReset);
}

}  // namespace quillix
