#include <benchmark/benchmark.h>

#include "core/display.h"
#include "core/rounding.h"
#include "shell/batch/batch_mode.h"

namespace quillix {
namespace {

void BM_RoundToTenDigits(benchmark::State& state) {
  double x = 1.0 / 3.0;
  bool overflow = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RoundToTenDigits(x, overflow));
    x += 1e-7;
  }
}
BENCHMARK(BM_RoundToTenDigits);

void BM_FormatValue(benchmark::State& state) {
  const DisplayFormat format{static_cast<int>(state.range(0)), 4, 0};
  double x = 1234.56789;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatValue(MakeNumber(x), format, nullptr));
    x *= 1.0001;
  }
}
BENCHMARK(BM_FormatValue)->Arg(0)->Arg(1)->Arg(2);

// One key press and release through the dispatcher, routing and display.
void BM_KeySequence(benchmark::State& state) {
  BatchSession session;
  for (auto _ : state) session.Keys("1 2 . 5 ENTER 3 * SQRT");
}
BENCHMARK(BM_KeySequence);

}  // namespace
}  // namespace quillix

BENCHMARK_MAIN();
