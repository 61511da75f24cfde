#include <benchmark/benchmark.h>

#include "core/keytable.h"
#include "shell/batch/batch_mode.h"

namespace {

using quillix::BatchSession;

constexpr std::int64_t kStepsPerRun = 1000000;

// A loop of plain steps: digit entry, STO + 1, DSE 2 (which never ends the
// count) and GTO 1. The step budget ends each run after a million steps, as
// a tap would, so a run measures the worker from start to stop.
void BM_ProgramLoop(benchmark::State& state) {
  BatchSession session;
  session.Keys("g R/S f SST 1 1 STO + 1 f 5 2 GTO 1 g R/S");
  session.Keys("1 EEX 9 STO 2 GTO CHS 0 0 0");
  session.Machine().Work.StepBudget = kStepsPerRun;
  for (auto _ : state) {
    session.Keys("R/S");
  }
  // Five steps per turn (the GTO lands on the label): R1 counts the turns.
  const double turns = session.Machine().Registers[1].re;
  if (turns < static_cast<double>(state.iterations()) * (kStepsPerRun / 5 - 1)) {
    state.SkipWithError("the loop did not run");
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(kStepsPerRun),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProgramLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// An integrand that never settles (RAN# plus one, five steps with the label
// and the return): every level up to the last, 59049 evaluations.
void BM_IntegralThatNeverConverges(benchmark::State& state) {
  BatchSession session;
  session.Keys("g R/S f SST SQRT f ENTER 1 + g GSB g R/S");
  for (auto _ : state) {
    session.Keys("GTO CHS 0 0 0 0 ENTER 1 f * SQRT");
  }
  if (session.Machine().Evaluation.integration.j != 11) state.SkipWithError("it converged");
}
BENCHMARK(BM_IntegralThatNeverConverges)->Unit(benchmark::kMillisecond)->UseRealTime();

// The root of x² − 2 from 1 and 2.
void BM_SolveSquareRootOfTwo(benchmark::State& state) {
  BatchSession session;
  session.Keys("g R/S f SST SQRT g SQRT 2 - g GSB g R/S");
  for (auto _ : state) {
    session.Keys("GTO CHS 0 0 0 1 ENTER 2 f / SQRT");
  }
  if (session.Machine().X.re != 1.414213562) state.SkipWithError("no root");
}
BENCHMARK(BM_SolveSquareRootOfTwo)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
