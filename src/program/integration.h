#pragma once

// Integration: the midpoint rule on grids refined by thirds, extrapolated to step zero from the
// last five levels, until three estimates agree to the digits the display shows.

#include "program/evaluation.h"

namespace quillix {

const FunctionMachine& IntegrationMachine();

// The value at 0 of the degree-four polynomial through (h[i], v[i]).
double ExtrapolateToZero(const double h[5], const double v[5]);

}  // namespace quillix
