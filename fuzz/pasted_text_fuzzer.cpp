// Arbitrary bytes as a pasted text and as a tape file. A paste either keys
// the number it read, written so that the keystroke paste reads all of it,
// or changes nothing at all; a tape file gives entries that write back and
// read again as the same entries, never more than the tape holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/machine_snapshot.h"
#include "keys/clipboard.h"
#include "shell/batch/batch_mode.h"
#include "shell/number_paste.h"
#include "shell/tape.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckPaste(std::string_view text, bool comma) {
  quillix::BatchSession session;
  session.SessionOf().StartWithoutFile();
  if (comma) session.Keys("15 RCL g . <-");
  session.Keys("7 ENTER 3");
  const char mark = comma ? ',' : '.';
  const std::optional<std::string> number = quillix::ReadPastedNumber(text, mark);
  const quillix::MachineSnapshot before = quillix::TakeSnapshot(session.Machine());
  session.SessionOf().PasteText(text);
  if (!number) {
    Require(quillix::SnapshotMatches(before, session.Machine()));
    return;
  }
  // The canonical form is a plain number the keystroke paste reads whole.
  Require(number->find_first_not_of("-0123456789.E") == std::string::npos);
  Require(quillix::ParseNumberText(*number).found);
  session.Keys("ENTER +");
}

void CheckTape(std::string_view bytes) {
  const std::vector<quillix::TapeEntry> entries = quillix::DecodeTapeFile(bytes);
  Require(entries.size() <= quillix::kTapeEntries);
  const std::deque<quillix::TapeEntry> kept(entries.begin(), entries.end());
  Require(quillix::DecodeTapeFile(quillix::EncodeTapeFile(kept)) == entries);
  quillix::TapeAsCsv(kept);
  quillix::TapeAsText(kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckPaste(text, false);
  CheckPaste(text, true);
  CheckTape(text);
  // As the lines of a tape file, after its first line.
  CheckTape("# quillix tape 1\n" + std::string(text));
  return 0;
}
