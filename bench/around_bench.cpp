// What the tape and undo add to a key press: a press and release through
// the session (snapshot before, comparison after, the tape's naming) with
// program memory full, against the machine's key handler alone; and the
// tape file's encoding at its bound.
#include <benchmark/benchmark.h>

#include "core/machine_snapshot.h"
#include "keys/dispatch.h"
#include "shell/batch/batch_mode.h"
#include "shell/tape.h"

namespace quillix {
namespace {

// 998 program steps: the largest copy a snapshot makes.
void FillProgram(BatchSession& b) {
  b.Keys("g R/S");
  for (int i = 0; i < 998; ++i) b.Keys("1");
  b.Keys("g R/S");
}

void BM_SessionKeyPressWithUndoAndTape(benchmark::State& state) {
  BatchSession b;
  b.SessionOf().StartWithoutFile();
  FillProgram(b);
  b.Keys("2 ENTER");
  Session& s = b.SessionOf();
  for (auto _ : state) {
    s.PressCell(KeyCellId{0, 3});  // +
    s.Release(PressSource::Pen);
  }
}
BENCHMARK(BM_SessionKeyPressWithUndoAndTape);

void BM_MachineKeyPressAlone(benchmark::State& state) {
  BatchSession b;
  b.SessionOf().StartWithoutFile();
  FillProgram(b);
  b.Keys("2 ENTER");
  MachineState& m = b.Machine();
  for (auto _ : state) {
    OnKeyPress(m, 0, 3);
    OnKeyRelease(m);
  }
}
BENCHMARK(BM_MachineKeyPressAlone);

void BM_SnapshotOfAFullMachine(benchmark::State& state) {
  BatchSession b;
  b.SessionOf().StartWithoutFile();
  FillProgram(b);
  for (auto _ : state) benchmark::DoNotOptimize(TakeSnapshot(b.Machine()));
}
BENCHMARK(BM_SnapshotOfAFullMachine);

void BM_EncodeAFullTape(benchmark::State& state) {
  std::deque<TapeEntry> entries;
  for (std::size_t i = 0; i < kTapeEntries; ++i) {
    entries.push_back({"1 2 3 . 4 5 ENTER", "123.4500", "123.45"});
  }
  for (auto _ : state) benchmark::DoNotOptimize(EncodeTapeFile(entries));
}
BENCHMARK(BM_EncodeAFullTape);

}  // namespace
}  // namespace quillix
