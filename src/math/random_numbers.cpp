// RAN#, STO RAN# and the generator behind them.
#include "math/random_numbers.h"

#include <cmath>

#include "base/rounding.h"

namespace quillix {
namespace {

constexpr std::int32_t kMultiplier = 16807;
constexpr std::int32_t kModulus = 2147483647;     // 2^31 - 1
constexpr std::int32_t kQuotient = 127773;        // kModulus / kMultiplier
constexpr std::int32_t kRemainder = 2836;         // kModulus % kMultiplier
constexpr std::int32_t kTableDivisor = 67108864;  // 1 + (2^31 - 2) / 32
constexpr int kWarmUpSteps = 40;
constexpr double kScale = 4.656612875245797e-10;    // nearest double to 1/(2^31 - 1)
constexpr double kUpperBound = 0.9999999999999997;  // 1 - 3 * 2^-53
constexpr double kSeedDigits = 1e9;
constexpr double kSeedUnit = 1e-9;

static_assert(kModulus / kMultiplier == kQuotient && kModulus % kMultiplier == kRemainder);
static_assert(kTableDivisor == 1 + (kModulus - 1) / kRandomTableSize);

// d * 16807 mod (2^31 - 1) by Schrage's method, without 32-bit overflow.
std::int32_t Advance(std::int32_t d) {
  // With d = kQuotient * k + rest, both products fit in 32 bits: the rest is at most 127772, and
  // 16807 * 127772 = 2147464004 is still below the modulus. A negative difference is brought back
  // into range by adding the modulus once.
  const std::int32_t k = d / kQuotient;
  d = kMultiplier * (d - k * kQuotient) - kRemainder * k;
  if (d < 0) d += kModulus;
  return d;
}

void FillTable(RandomGenerator& g) {
  // Advance maps 0 to 0, so a seed of 0 has to become 1 or the sequence would never leave zero.
  g.seed = -g.seed < 1 ? 1 : -g.seed;
  for (int j = kWarmUpSteps - 1; j >= 0; --j) {
    g.seed = Advance(g.seed);
    // Steps 39 to 32 only warm up the generator; the last 32 fill the table from entry 31 down to
    // 0.
    if (j < kRandomTableSize) g.table[j] = g.seed;
  }
  g.last = g.table[0];
}

}  // namespace

double NextRandom(RandomGenerator& g) {
  if (g.seed <= 0 || g.last == 0) FillTable(g);
  g.seed = Advance(g.seed);
  // The previous draw picks the slot: 1..2^31 - 2 divided by 67108864 gives 0..31. That entry
  // becomes the new draw and the fresh seed takes its place, which shuffles the order.
  const std::int32_t j = g.last / kTableDivisor;
  g.last = g.table[j];
  g.table[j] = g.seed;
  double u = static_cast<double>(g.last) * kScale;
  if (u > kUpperBound) u = kUpperBound;
  return u;
}

RandomSeed SeedFromValue(Value x) {
  RandomSeed result;
  if (IsDescriptor(x)) {
    result.status = kErrorDescriptor;
    return result;
  }
  double v = x.re < 0.0 ? -x.re : x.re;
  if (v >= 1.0) {
    // Moves the decimal point in front of the first digit: 123.45 has k = 2 and becomes 0.12345,
    // seed 123450000.
    const int k = static_cast<int>(std::floor(std::log10(v)));
    v = v / std::pow(10.0, k + 1);
  }
  result.seed = static_cast<std::int32_t>(std::floor(v * kSeedDigits + 0.5));
  bool overflow = false;  // s / 1E9 lies in [0, 1]: the rounding never clamps
  result.recall = RoundToTenDigits(result.seed * kSeedUnit, overflow);
  return result;
}

void Reseed(RandomGenerator& g, std::int32_t s) {
  // The negated seed is what makes NextRandom refill the table; s = 0 and s = 1 lead to the same
  // sequence.
  g.seed = -s;
}

}  // namespace quillix
