#pragma once

// The statistics of the summation registers: Σ+ and Σ-, and the means, deviations, regression
// and estimate drawn from the sums. The key frames are keys/statistics_keys.h's.

#include <array>

#include "math/math_types.h"

namespace quillix {

// The summation registers R2-R7, in this order: n, Σx, Σx², Σy,
// Σy², Σxy. Only the real parts take part.
inline constexpr int kFirstSumRegister = 2;
inline constexpr int kSumRegisterCount = 6;
using StatRegisters = std::array<Value, kSumRegisterCount>;

enum SumIndex : int { kSumN, kSumX, kSumX2, kSumY, kSumY2, kSumXY };

// Σ+ and Σ- of the pair x = X.re, y = Y.re: the new registers (only their
// real parts changed). Status 1 for a descriptor in X, Y or the registers.
struct SumsResult {
  StatusCode status = kStatusOk;
  StatRegisters sums{};
  bool overflow = false;
};
SumsResult AccumulatePair(const StatRegisters& sums, Value y, Value x);
SumsResult RemovePair(const StatRegisters& sums, Value y, Value x);

// The evaluations answer two numbers: `x` goes to X and `y` to Y.
// x-bar: x the mean of x, y the mean of y; status 2 when n = 0.
MathResult Means(const StatRegisters& sums);
// s: x the deviation of x, y that of y; status 2 unless n > 1, M >= 0, N >= 0.
MathResult StandardDeviations(const StatRegisters& sums);
// L.R.: x the y-intercept, y the slope; status 2 unless n > 1 and M != 0.
MathResult LinearRegression(const StatRegisters& sums);
// ŷ,r for x = X.re: x the estimate ŷ, y the correlation r; status 2 unless
// n > 1, M·n != 0 and N·M > 0.
MathResult EstimateAndCorrelation(const StatRegisters& sums, Value x);

}  // namespace quillix
