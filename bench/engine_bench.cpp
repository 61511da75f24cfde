#include <benchmark/benchmark.h>

#include "core/display.h"
#include "core/rounding.h"
#include "matrix/linear_systems.h"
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

// The largest inverse: an 8 x 8 matrix decomposed and solved for eight unit
// vectors.
void BM_Inverse8x8(benchmark::State& state) {
  MatrixBlock blocks[kMatrixCount];
  MatrixBlock& a = blocks[0];
  a.rows = a.cols = 8;
  for (int i = 0; i < 64; ++i) a.elements[i] = (i * 37 % 11) - 5.0 + (i % 9 == 0 ? 20.0 : 0.0);
  const MatrixSet matrices(blocks);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Inverse(matrices, 1, Value{}, MakeDescriptor(0)));
  }
}
BENCHMARK(BM_Inverse8x8);

}  // namespace
}  // namespace quillix

BENCHMARK_MAIN();
