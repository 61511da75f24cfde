#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/rounding.h"
#include "core/display.h"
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

// Operands over the whole range of the display: tiny, huge, negative, with
// and without cancellation, so that no single path of the rounding is timed.
std::vector<double> MixedOperands() {
  std::vector<double> values;
  double x = 0.123456789012345;
  for (int i = 0; i < 4096; ++i) {
    const int exponent = (i * 37) % 199 - 99;
    x = x * 1.618033988749 - static_cast<int>(x * 1.618033988749);
    const double v = (1.0 + 9.0 * x) * std::pow(10.0, exponent);
    values.push_back(i % 3 == 0 ? -v : v);
  }
  return values;
}

void BM_RoundToTenDigitsMixed(benchmark::State& state) {
  const std::vector<double> values = MixedOperands();
  bool overflow = false;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RoundToTenDigits(values[i], overflow));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_RoundToTenDigitsMixed);

// A running total as STO + makes it, and a difference with cancellation.
void BM_RoundedSum(benchmark::State& state) {
  double total = 0.0;
  for (auto _ : state) {
    total = RoundedSum(total, 0.1428571429);
    benchmark::DoNotOptimize(RoundedDifference(total, 0.3333333333));
  }
}
BENCHMARK(BM_RoundedSum);

void BM_RoundedSumMixed(benchmark::State& state) {
  const std::vector<double> values = MixedOperands();
  std::size_t i = 0;
  for (auto _ : state) {
    const double a = values[i];
    const double b = values[(i * 7 + 1) % values.size()];
    benchmark::DoNotOptimize(RoundedSum(a, b));
    benchmark::DoNotOptimize(RoundedDifference(a, a * 0.999999));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_RoundedSumMixed);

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
