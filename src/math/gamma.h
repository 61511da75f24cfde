#pragma once

// The gamma function and what is built on it: ln Γ, x!, and the permutations and combinations
// Py,x and Cy,x.

#include "math/math_types.h"

namespace quillix {

// ln Γ(x) for x > 0: the six-term Lanczos series with shift 5.5.
double LogGamma(double x);
// Γ(v) for every real v: exp(LogGamma) above 0, the reflection formula at
// and below 0; zero and the negative integers give the pole value -1E100.
double GammaFunction(double v);

// x! = Γ(x + 1) of the real part, X's imaginary part kept. Never an error for
// a number: poles and overflow end clamped with `overflow` set.
MathResult Factorial(const MathContext& ctx, Value x);

// Py,x and Cy,x of n = Y.re and k = X.re: both integers in 0..9999999999 with
// n >= k, else status 0. The result keeps Y's imaginary part.
MathResult Permutations(const MathContext& ctx, Value y, Value x);
MathResult Combinations(const MathContext& ctx, Value y, Value x);

}  // namespace quillix
