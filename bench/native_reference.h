// The work of the calculator's benchmark programs written directly in C++,
// with a four-double stack and a ten-digit rounding by a power-of-ten table:
// the yardstick the program benchmarks report their ratios against. Not a
// model of the calculator's results; only of the amount of work.
#pragma once

#include <cstdint>

namespace quillix::native {

// Half-up rounding to ten significant digits, clamped like the display.
double RoundTen(double x);

// LBL A, 1, STO + 1, GTO A: four steps a turn. Returns R1.
double CountingLoop(std::int64_t turns);
inline constexpr int kCountingLoopSteps = 4;

// LBL B, SIN, SQRT, ×, DSE 2, GTO B with 0.5 in every stack register, in
// radians: six steps a turn. Returns X.
double MathLoop(std::int64_t turns);
inline constexpr int kMathLoopSteps = 6;

// The trisecting midpoint rule with five-point extrapolation over levels 0 to
// 10 of an integrand that never settles (a random number plus one, rounded
// after the four stack registers are filled): 59049 evaluations.
double NeverConvergingIntegral();
inline constexpr int kIntegralEvaluations = 59049;

// Brent's method on x³ − 10 from the bracket [1, 3], in plain doubles.
double BrentCubeRootOfTen();

// CPU seconds of the whole process, all threads.
double ProcessCpuSeconds();

}  // namespace quillix::native
