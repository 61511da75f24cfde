#include <benchmark/benchmark.h>

#include <string_view>

#include "core/keytable.h"
#include "shell/batch/batch_mode.h"

namespace {

using quillix::BatchSession;

constexpr std::int64_t kStepsPerRun = 1000000;

// The program loops count the CPU time of every thread, the worker's and the
// waiting one's, so that other work on a shared machine does not blur them;
// steps/s is per second of that time.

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
BENCHMARK(BM_ProgramLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Runs the program keyed into a fresh session for kStepsPerRun steps per
// iteration and reports steps per second; `check` tells whether it ran.
template <typename Check>
void RunLoop(benchmark::State& state, std::string_view program, std::string_view setup,
             Check check) {
  BatchSession session;
  session.Keys(program);
  session.Keys(setup);
  session.Machine().Work.StepBudget = kStepsPerRun;
  for (auto _ : state) {
    session.Keys("R/S");
  }
  if (!check(session, static_cast<double>(state.iterations()))) {
    state.SkipWithError("the loop did not run");
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(kStepsPerRun),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// The shortest counting loop: LBL 1, 1, STO + 1, GTO 1 (four steps a turn).
void BM_CountingLoop(benchmark::State& state) {
  RunLoop(state, "g R/S f SST 1 1 STO + 1 GTO 1 g R/S", "GTO CHS 0 0 0",
          [](BatchSession& s, double iterations) {
            return s.Machine().Registers[1].re >= iterations * (kStepsPerRun / 4 - 1);
          });
}
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Functions on every turn: LBL 2, SIN, SQRT, *, GTO 2 with 0.5 in every
// stack register, so X settles on a small positive fixed point.
void BM_FunctionLoop(benchmark::State& state) {
  RunLoop(state, "g R/S f SST 2 SIN SQRT * GTO 2 g R/S", "0.5 ENTER ENTER ENTER GTO CHS 0 0 0",
          [](BatchSession& s, double) {
            const double x = s.Machine().X.re;
            return x > 0.0 && x < 0.5;
          });
}
BENCHMARK(BM_FunctionLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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
BENCHMARK(BM_IntegralThatNeverConverges)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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
