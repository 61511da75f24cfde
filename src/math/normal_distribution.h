#pragma once

// The normal distribution key, Φ(x), and its inverse after g, with the coefficient sets of the
// quantile the tests check.

#include "math/math_types.h"

namespace quillix {

// Both act on X.re, keep X.im and round the result to ten digits.
// Φ(x), the lower tail of the standard normal distribution; no error case.
MathResult NormalCdf(const MathContext& ctx, Value x);
// Φ⁻¹(p) by Wichura's AS 241 (PPND16); status 0 unless 0 < p < 1.
MathResult NormalQuantile(const MathContext& ctx, Value x);

// The unrounded values behind them; the quantile is NaN outside 0 < p < 1.
double LowerTailProbability(double x);
double PercentagePoint(double p);

// The coefficient sets of AS 241 exactly as published, each from the
// constant term up (b0 = d0 = f0 = 1 are implied), for the tests that check
// them against the published hash sums.
struct QuantileCoefficients {
  const double* numerator;    // a, c or e: 8 terms
  const double* denominator;  // b, d or f: 7 terms, from b1
};
QuantileCoefficients CentralCoefficients();       // a, b: |p - 0.5| <= 0.425
QuantileCoefficients IntermediateCoefficients();  // c, d: r <= 5
QuantileCoefficients FarTailCoefficients();       // e, f: r > 5

}  // namespace quillix
