#pragma once

// RAN#: drawing the next random number, and the seeding STO RAN# does.

#include <cstdint>

#include "base/status.h"
#include "base/value.h"

namespace quillix {

inline constexpr int kRandomTableSize = 32;

// The state of RAN#, a shuffled minimal-standard generator. It is part of
// the machine state but not of the state file. `seed` <= 0 or
// `last` = 0 make the next draw fill the table anew, from -seed (or from 1).
struct RandomGenerator {
  std::int32_t seed = 0;                      // d
  std::int32_t table[kRandomTableSize] = {};  // v[0..31]
  std::int32_t last = 0;                      // y, the last drawn table entry; 0 = table not filled
};

// The next number of the sequence, 0 < u < 1; not rounded to ten digits.
double NextRandom(RandomGenerator& g);

// What STO RAN# makes of X: the seed s in 0..1000000000 and the value RCL
// RAN# shows for it (s / 1E9 at ten digits). Status 1 for a descriptor.
struct RandomSeed {
  StatusCode status = kStatusOk;
  std::int32_t seed = 0;
  double recall = 0.0;
};
RandomSeed SeedFromValue(Value x);

// Seeds the generator: the next draw re-initialises the table from s.
void Reseed(RandomGenerator& g, std::int32_t s);

}  // namespace quillix
