// Arbitrary bytes as keystrokes: each byte taps a key cell, holds it across
// the hold timer, or lets virtual time pass. Programs recorded on the way run
// with a step budget. After every key the machine must be sound; at the end
// its state file must load back into the same bytes. ON is a key like any
// other: once it ends the calculator, nothing more is typed, as nobody can
// type into a window that has closed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/keytable.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state_codec.h"
#include "core/state_validation.h"
#include "core/statefile.h"
#include "shell/batch/batch_mode.h"

namespace {

using quillix::MachineState;

// Keystrokes over the whole fuzzing run, reported as it ends.
std::uint64_t keystrokes = 0;

void ReportKeystrokes() {
  std::fprintf(stderr, "key_sequence_fuzzer: %llu keystrokes\n",
               static_cast<unsigned long long>(keystrokes));
}

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequireSound(const MachineState& m) {
  const std::string fault = quillix::MachineFault(m);
  if (fault.empty()) return;
  std::fprintf(stderr, "key_sequence_fuzzer: %s\n", fault.c_str());
  std::abort();
}

void Act(quillix::BatchSession& session, std::uint8_t byte) {
  const int cell = byte % (quillix::kKeyColumns * quillix::kKeyRows);
  const int column = cell / quillix::kKeyRows;
  const int row = cell % quillix::kKeyRows;
  switch (byte / (quillix::kKeyColumns * quillix::kKeyRows)) {
    case 4:  // a hold long enough for the hold timer
      session.Press(column, row);
      session.Wait(1500);
      session.Release();
      break;
    case 5:
      session.Wait(700);
      break;
    default:
      session.Tap(column, row);
      break;
  }
  session.Settle();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(ReportKeystrokes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillix::BatchSession session;
  session.Machine().Work.StepBudget = 2000;
  session.SetRunTimeout(1.0);
  session.Platform().SetClipboardText("-1.25E-7");
  for (std::size_t i = 0; i < size && !session.Platform().ExitRequested(); ++i) {
    Act(session, data[i]);
    ++keystrokes;
    RequireSound(session.Machine());
  }
  const std::vector<std::uint8_t> saved = quillix::EncodeState(session.Machine());
  quillix::BatchSession reloaded;
  Require(quillix::LoadStateFromBytes(reloaded.Machine(), saved).ok());
  Require(quillix::EncodeState(reloaded.Machine()) == saved);
  return 0;
}
