#pragma once

// SOLVE: a secant walk with extrapolation over flat stretches and parabola steps until a sign
// change, then Brent's bracketing.

#include "program/evaluation.h"

namespace quillix {

const FunctionMachine& SolveMachine();

// |(p − q) / 2| below the search's tolerance at p.
bool Converged(double p, double q);

}  // namespace quillix
