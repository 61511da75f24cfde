/* The counting and math loops of bench/native_ratio_bench.cpp written in C,
 * with the same ten-digit rounding as bench/native_reference.cpp: a yardstick
 * built apart from the project, so that its figures do not depend on the C++
 * compiler's flags.
 *   gcc -O2 -o native_loops bench/native_loops.c -lm && ./native_loops
 * prints the CPU nanoseconds per step of each loop. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
static const double kMax = 9.999999999e99;

static double Power(int e) { return e >= 0 ? kPowers[e] : 1.0 / kPowers[-e]; }

static double RoundTen(double x) {
  if (x == 0.0) return 0.0;
  const double a = fabs(x);
  if (!(a <= kMax)) return x > 0 ? kMax : -kMax;
  int binary = 0;
  frexp(a, &binary);
  int e = ((binary - 1) * 78913) >> 18;
  if (a >= Power(e + 1)) ++e;
  if (9 - e > 22 || 9 - e < -22) return x;
  const double digits = floor(a * Power(9 - e) + 0.5);
  const double r = 9 - e >= 0 ? digits / kPowers[9 - e] : digits * kPowers[e - 9];
  return x < 0 ? -r : r;
}

static double Cpu(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* LBL A, 1, STO + 1, GTO A: four steps a turn. */
static double CountingLoop(int64_t turns) {
  double x = 0, y = 0, z = 0, t = 0, r1 = 0;
  for (int64_t i = 0; i < turns; ++i) {
    t = z; z = y; y = x; x = RoundTen(1.0);
    r1 = RoundTen(r1 + x);
  }
  return r1 + t;
}

/* DSE on a control number: 0 when the next step is to be skipped. */
static int DecrementAndGo(double* r) {
  const double n = trunc(*r);
  const double f = fabs(*r - n);
  const double test = trunc(f * 1000.0 + 0.5);
  double step = trunc(f * 100000.0 - test * 100.0 + 0.5);
  if (step == 0.0) step = 1.0;
  const double next = n - step;
  *r = RoundTen(next < 0 ? next - f : next + f);
  return next > test;
}

/* LBL B, SIN, SQRT, x, DSE 2, GTO B in radians: six steps a turn. */
static double MathLoop(int64_t turns) {
  double x = 0.5, y = 0.5, z = 0.5, t = 0.5, r2 = 1e9;
  for (int64_t i = 0; i < turns; ++i) {
    x = RoundTen(sin(x));
    x = RoundTen(sqrt(x));
    x = RoundTen(y * x); y = z; z = t;
    if (!DecrementAndGo(&r2)) break;
  }
  return x;
}

int main(void) {
  const int64_t countingTurns = 20000000, mathTurns = 5000000;
  double start = Cpu();
  volatile double r = CountingLoop(countingTurns);
  const double counting = Cpu() - start;
  start = Cpu();
  r = MathLoop(mathTurns);
  const double math = Cpu() - start;
  (void)r;
  printf("counting loop: %.2f ns a step (%.1fM steps/s)\n", counting / (4.0 * countingTurns) * 1e9,
         4.0 * countingTurns / counting / 1e6);
  printf("math loop: %.2f ns a step (%.1fM steps/s)\n", math / (6.0 * mathTurns) * 1e9,
         6.0 * mathTurns / math / 1e6);
  return 0;
}
