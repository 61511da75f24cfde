// The calculator's programs against the same work written directly in C++
// (native_reference.cpp): each benchmark times both in one run and reports
// the ratio, so a slow or busy machine shifts both sides alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string_view>

#include "native_reference.h"
#include "shell/batch/batch_mode.h"

namespace {

using quillix::BatchSession;
namespace native = quillix::native;

constexpr std::int64_t kStepsPerRun = 1000000;

// CPU seconds that `work` takes, run `repeats` times.
template <typename Work>
double CpuSecondsOf(int repeats, Work work) {
  const double start = native::ProcessCpuSeconds();
  for (int i = 0; i < repeats; ++i) work();
  return native::ProcessCpuSeconds() - start;
}

// Keys `program` and `setup` into a fresh calculator, then runs it for
// kStepsPerRun steps per iteration, as a tap after that many steps would.
void RunProgramLoop(benchmark::State& state, std::string_view program, std::string_view setup,
                    double nativeStepsPerSecond, bool (*ran)(BatchSession&, double)) {
  BatchSession session;
  session.Keys(program);
  session.Keys(setup);
  session.Machine().Work.StepBudget = kStepsPerRun;
  const double start = native::ProcessCpuSeconds();
  for (auto _ : state) session.Keys("R/S");
  const double seconds = native::ProcessCpuSeconds() - start;
  const auto iterations = static_cast<double>(state.iterations());
  if (!ran(session, iterations)) state.SkipWithError("the loop did not run");
  const double stepsPerSecond = iterations * kStepsPerRun / seconds;
  state.counters["steps/s"] = stepsPerSecond;
  state.counters["native steps/s"] = nativeStepsPerSecond;
  state.counters["of native"] = stepsPerSecond / nativeStepsPerSecond;
}

// LBL A, 1, STO + 1, GTO A.
void BM_CountingLoopAgainstNative(benchmark::State& state) {
  constexpr std::int64_t kTurns = 20'000'000;
  double r1 = 0.0;
  const double seconds = CpuSecondsOf(1, [&] { r1 = native::CountingLoop(kTurns); });
  benchmark::DoNotOptimize(r1);
  RunProgramLoop(state, "g R/S f SST SQRT 1 STO + 1 GTO SQRT g R/S", "GTO CHS 0 0 0",
                 native::kCountingLoopSteps * kTurns / seconds,
                 [](BatchSession& s, double iterations) {
                   return s.Machine().Registers[1].re >= iterations * (kStepsPerRun / 4 - 1);
                 });
}
BENCHMARK(BM_CountingLoopAgainstNative)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// LBL B, SIN, SQRT, ×, DSE 2, GTO B in radians with 0.5 in the stack and a
// count in R2 that does not run out.
void BM_MathLoopAgainstNative(benchmark::State& state) {
  constexpr std::int64_t kTurns = 5'000'000;
  double x = 0.0;
  const double seconds = CpuSecondsOf(1, [&] { x = native::MathLoop(kTurns); });
  benchmark::DoNotOptimize(x);
  RunProgramLoop(state, "g R/S f SST EXP SIN SQRT * F 5 2 GTO EXP g R/S",
                 "g 8 1 EEX 9 STO 2 . 5 ENTER ENTER ENTER GTO CHS 0 0 0",
                 native::kMathLoopSteps * kTurns / seconds, [](BatchSession& s, double) {
                   const double v = s.Machine().X.re;
                   return v > 0.0 && v < 0.5 && s.Machine().Registers[2].re < 1e9;
                 });
}
BENCHMARK(BM_MathLoopAgainstNative)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One integral of RAN# + 1 from 0 to 1, which never settles: 59049
// evaluations, each the five steps LBL A, RAN#, 1, +, RTN.
void BM_IntegralEvaluationAgainstNative(benchmark::State& state) {
  constexpr int kNativeRepeats = 20;
  double result = 0.0;
  const double nativeSeconds =
      CpuSecondsOf(kNativeRepeats, [&] { result += native::NeverConvergingIntegral(); });
  benchmark::DoNotOptimize(result);
  BatchSession session;
  session.Keys("g R/S f SST SQRT f ENTER 1 + g GSB g R/S");
  const double start = native::ProcessCpuSeconds();
  for (auto _ : state) session.Keys("GTO CHS 0 0 0 0 ENTER 1 f * SQRT");
  const double seconds = native::ProcessCpuSeconds() - start;
  if (session.Machine().Evaluation.integration.j != 11) state.SkipWithError("it converged");
  const double perEvaluation =
      seconds / (static_cast<double>(state.iterations()) * native::kIntegralEvaluations);
  const double nativePerEvaluation =
      nativeSeconds / (kNativeRepeats * native::kIntegralEvaluations);
  state.counters["ns/evaluation"] = perEvaluation * 1e9;
  state.counters["native ns/evaluation"] = nativePerEvaluation * 1e9;
  state.counters["x native"] = perEvaluation / nativePerEvaluation;
}
BENCHMARK(BM_IntegralEvaluationAgainstNative)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// SOLVE of x³ − 10 (LBL C, x², ×, 1, 0, −, RTN) from 1 and 2, keyed from the
// keyboard: the wall time from the keys to the root, worker included.
void BM_SolveFromKeyboardAgainstNative(benchmark::State& state) {
  constexpr int kNativeRepeats = 200000;
  double root = 0.0;
  const auto nativeStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kNativeRepeats; ++i) {
    root += native::BrentCubeRootOfTen();
    benchmark::ClobberMemory();
  }
  const double nativeSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - nativeStart).count();
  benchmark::DoNotOptimize(root);
  BatchSession session;
  session.Keys("g R/S f SST 10^X g SQRT * 1 0 - g GSB g R/S");
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) session.Keys("GTO CHS 0 0 0 1 ENTER 2 f / 10^X");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (std::fabs(session.Machine().X.re - 2.15443469) > 1e-8) state.SkipWithError("no root");
  const double perSolve = seconds / static_cast<double>(state.iterations());
  const double nativePerSolve = nativeSeconds / kNativeRepeats;
  state.counters["us/solve"] = perSolve * 1e6;
  state.counters["native us/solve"] = nativePerSolve * 1e6;
  state.counters["x native"] = perSolve / nativePerSolve;
}
BENCHMARK(BM_SolveFromKeyboardAgainstNative)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
