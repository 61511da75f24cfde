// The inline ten-digit rounding against the exact code it leaves the rest
// to, on 10^8 values aimed at the hard cases (ties at the tenth digit, carries
// to the next power of ten, powers of ten, the display limits, subnormals,
// any bit pattern): a single difference in a bit or in the overflow flag is
// an error. Reports the nanoseconds a call of each takes.
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "base/rounding.h"

namespace {

using quillix::RoundToTenDigits;
using quillix::RoundToTenDigitsExact;

// A batch of values near where the rounding can go wrong.
std::vector<double> HardValues(std::mt19937_64& random, std::size_t count) {
  std::vector<double> values(count);
  std::uniform_real_distribution<double> exponent(-110.0, 110.0);
  for (double& v : values) {
    const std::uint64_t pick = random() % 6;
    const double scale = std::pow(10.0, std::floor(exponent(random)));
    const auto digits = static_cast<double>(1'000'000'000 + random() % 9'000'000'000);
    switch (pick) {
      case 0:  // a tie at the tenth digit, nudged by a few units in the last place
        v = (digits + 0.5) * scale * 1e-9;
        for (std::uint64_t i = random() % 5; i > 0; --i) v = std::nextafter(v, INFINITY);
        break;
      case 1:  // a carry to the next power of ten
        v = 9.9999999995 * scale;
        break;
      case 2:  // a power of ten
        v = scale;
        break;
      case 3:  // any bit pattern
        v = std::bit_cast<double>(random());
        break;
      default:  // ten digits or more anywhere in range
        v = digits * scale * 1e-9 * (1.0 + static_cast<double>(random() % 1000) * 1e-13);
        break;
    }
    if (random() % 2) v = -v;
  }
  return values;
}

void BM_InlineRoundingAgainstTheExactCode(benchmark::State& state) {
  constexpr std::size_t kBatch = 1 << 20;
  const auto total = static_cast<std::int64_t>(state.range(0));
  std::mt19937_64 random(1047);
  std::int64_t differences = 0;
  double inlineSeconds = 0.0;
  double exactSeconds = 0.0;
  for (auto _ : state) {
    for (std::int64_t done = 0; done < total; done += kBatch) {
      const std::vector<double> values = HardValues(random, kBatch);
      std::vector<double> a(kBatch);
      std::vector<double> b(kBatch);
      std::vector<char> fa(kBatch);
      std::vector<char> fb(kBatch);
      auto start = std::chrono::steady_clock::now();
      for (std::size_t i = 0; i < kBatch; ++i) {
        bool overflow = false;
        a[i] = RoundToTenDigits(values[i], overflow);
        fa[i] = overflow;
      }
      auto middle = std::chrono::steady_clock::now();
      for (std::size_t i = 0; i < kBatch; ++i) {
        bool overflow = false;
        b[i] = RoundToTenDigitsExact(values[i], overflow);
        fb[i] = overflow;
      }
      auto end = std::chrono::steady_clock::now();
      inlineSeconds += std::chrono::duration<double>(middle - start).count();
      exactSeconds += std::chrono::duration<double>(end - middle).count();
      for (std::size_t i = 0; i < kBatch; ++i) {
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]) ||
            fa[i] != fb[i]) {
          ++differences;
        }
      }
    }
  }
  const double calls = static_cast<double>(total) * static_cast<double>(state.iterations());
  state.counters["values"] = calls;
  state.counters["differences"] = static_cast<double>(differences);
  state.counters["inline ns"] = inlineSeconds / calls * 1e9;
  state.counters["exact ns"] = exactSeconds / calls * 1e9;
  if (differences != 0) state.SkipWithError("the inline rounding differs from the exact code");
}
BENCHMARK(BM_InlineRoundingAgainstTheExactCode)
    ->Arg(100'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

namespace {

// Results of the sizes programs mostly make (1e-3 to 1e6, not whole): the
// nanoseconds a call of the inline rounding and of the exact code take.
std::vector<double> CommonResults() {
  std::mt19937_64 random(2047);
  std::uniform_real_distribution<double> exponent(-3.0, 6.0);
  std::vector<double> values(1 << 16);
  for (double& v : values) v = std::pow(10.0, exponent(random));
  return values;
}

template <double (*kRound)(double, bool&)>
void RoundCommonResults(benchmark::State& state) {
  const std::vector<double> values = CommonResults();
  bool overflow = false;
  for (auto _ : state) {
    for (const double v : values) benchmark::DoNotOptimize(kRound(v, overflow));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

double InlineRounding(double x, bool& overflow) {
  return RoundToTenDigits(x, overflow);
}

void BM_InlineRoundingOfCommonResults(benchmark::State& state) {
  RoundCommonResults<InlineRounding>(state);
}
BENCHMARK(BM_InlineRoundingOfCommonResults);

void BM_ExactRoundingOfCommonResults(benchmark::State& state) {
  RoundCommonResults<RoundToTenDigitsExact>(state);
}
BENCHMARK(BM_ExactRoundingOfCommonResults);

// The rounded sum of two such results.
void BM_RoundedSumOfCommonResults(benchmark::State& state) {
  const std::vector<double> values = CommonResults();
  for (auto _ : state) {
    for (std::size_t i = 1; i < values.size(); ++i) {
      benchmark::DoNotOptimize(quillix::RoundedSum(values[i - 1], values[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size() - 1));
}
BENCHMARK(BM_RoundedSumOfCommonResults);

}  // namespace
