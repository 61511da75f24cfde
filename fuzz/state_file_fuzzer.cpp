// Arbitrary bytes as a state file. The loader must either refuse them and
// leave the machine as it was, or take them over so that writing the state
// back gives the same bytes; then the calculator must be able to show X, list
// every step and work its keys on what it loaded, and what it keeps after
// them must load again. A loaded program runs with a step budget, as in the
// key sequence fuzzer, so that one looping for ever ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/display.h"
#include "core/entry.h"
#include "core/listing.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "core/state_codec.h"
#include "core/statefile.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"

namespace {

using quillix::MachineState;

void Require(bool condition) {
  if (!condition) std::abort();
}

// What the start sequence and the first keys do with a loaded state: the
// pointer goes to the stored line, X is shown, the listing reads every step,
// RTN pops the return stack, RCL RESULT names the result matrix.
void UseLoadedState(quillix::BatchSession& session) {
  MachineState& m = session.Machine();
  quillix::GoToLine(m, m.Mode.CurrentLine);
  quillix::FinishOperation(m, quillix::kLiftEnable, 1);
  quillix::ShowX(m);
  for (int line = 0; line <= m.Mode.StepCount; ++line) {
    quillix::GoToLine(m, line);
    quillix::ShowCurrentLine(m);
  }
  session.Keys("g R/S SST g SST g R/S g GSB g GSB RCL EEX SIN ENTER + R/S");
  quillix::MachineJson(m, std::nullopt);
  quillix::BatchSession reloaded;
  Require(quillix::LoadStateFromBytes(reloaded.Machine(), quillix::EncodeState(m)).ok());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillix::BatchSession session;
  MachineState& m = session.Machine();
  m.Work.StepBudget = 2000;
  session.SetRunTimeout(1.0);
  const std::vector<std::uint8_t> before = quillix::EncodeState(m);
  const std::span<const std::uint8_t> bytes(data, size);
  if (!quillix::LoadStateFromBytes(m, bytes).ok()) {
    Require(quillix::EncodeState(m) == before);
    return 0;
  }
  const std::vector<std::uint8_t> image = quillix::EncodeState(m);
  Require(image.size() <= size && std::equal(image.begin(), image.end(), bytes.begin()));
  UseLoadedState(session);
  return 0;
}
