/*
 * Does the work of the benchmark programs in plain doubles, giving a native time to compare with.
 * The two loops and the integrand keep their operands in a Stack and round through RoundTen as
 * they go; the root search uses neither. Each call starts from its own local state, so repeated
 * calls do the same work.
 */
#include "native_reference.h"

#include <cmath>
#include <ctime>

namespace quillix::native {
namespace {

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// 1e22 is the largest power of ten that a double holds exactly.
constexpr int kExact = 22;
constexpr double kMax = 9.999999999e99;

double Power(int e) {
  return e >= 0 ? kPowers[e] : 1.0 / kPowers[-e];
}

struct Stack {
  double x = 0.0, y = 0.0, z = 0.0, t = 0.0;
  void Lift(double v) {
    t = z;
    z = y;
    y = x;
    x = v;
  }
  // T stays as it was and is copied down, so a value filling the stack never runs out.
  void Drop(double v) {
    x = v;
    y = z;
    z = t;
  }
};

// DSE on a control number: false when the next step is to be skipped.
bool DecrementAndGo(double& r) {
  // For r = 5.00302, n is 5, test 3 and step 2: r becomes 3.00302, and 3 > 3 is false, so the loop
  // ends.
  const double n = std::trunc(r);
  const double f = std::fabs(r - n);
  const double test = std::trunc(f * 1000.0 + 0.5);
  double step = std::trunc(f * 100000.0 - test * 100.0 + 0.5);
  if (step == 0.0) step = 1.0;
  const double next = n - step;
  r = RoundTen(next < 0 ? next - f : next + f);
  return next > test;
}

// Neville's scheme: the value at 0 of the polynomial through five points.
double Extrapolate(const double* h, const double* v) {
  double p[5];
  for (int i = 0; i < 5; ++i) p[i] = v[i];
  for (int m = 1; m < 5; ++m) {
    for (int i = 0; i + m < 5; ++i) {
      // Going up in i, p[i + 1] still holds the previous order, so one array is enough. The h
      // values must differ, or this divides by zero.
      p[i] = (h[i] * p[i + 1] - h[i + m] * p[i]) / (h[i] - h[i + m]);
    }
  }
  return p[0];
}

}  // namespace

double RoundTen(double x) {
  if (x == 0.0) return 0.0;
  const double a = std::fabs(x);
  // Negated so that NaN is caught too; it comes back as -kMax.
  if (!(a <= kMax)) return x > 0 ? kMax : -kMax;
  int binary = 0;
  std::frexp(a, &binary);
  // 78913 / 2^18 approximates log10(2), so this estimates the decimal exponent from the binary
  // one. For 12, binary is 4 and e starts at 0; 12 >= 10 then raises it to 1.
  int e = ((binary - 1) * 78913) >> 18;
  if (a >= Power(e + 1)) ++e;
  if (9 - e > kExact || 9 - e < -kExact) return x;
  const double digits = std::floor(a * Power(9 - e) + 0.5);
  const double r = 9 - e >= 0 ? digits / kPowers[9 - e] : digits * kPowers[e - 9];
  return x < 0 ? -r : r;
}

double CountingLoop(std::int64_t turns) {
  Stack s;
  double r1 = 0.0;
  for (std::int64_t i = 0; i < turns; ++i) {
    s.Lift(RoundTen(1.0));    // 1
    r1 = RoundTen(r1 + s.x);  // STO + 1
  }
  return r1;
}

double MathLoop(std::int64_t turns) {
  Stack s{0.5, 0.5, 0.5, 0.5};
  double r2 = 1e9;
  for (std::int64_t i = 0; i < turns; ++i) {
    s.x = RoundTen(std::sin(s.x));
    s.x = RoundTen(std::sqrt(s.x));
    s.Drop(RoundTen(s.y * s.x));
    if (!DecrementAndGo(r2)) break;
  }
  return s.x;
}

double NeverConvergingIntegral() {
  std::uint64_t seed = 0x9E3779B97F4A7C15u;
  Stack s;
  auto f = [&](double x) {
    const double v = RoundTen(x);
    s = Stack{v, v, v, v};
    // Unsigned overflow wraps by definition; the top 53 bits then become a fraction below 1.
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const double random = RoundTen(static_cast<double>(seed >> 11) * 0x1p-53);
    s.Lift(random);               // RAN#
    s.Lift(1.0);                  // 1
    s.Drop(RoundTen(s.y + s.x));  // +
    return s.x;
  };
  const double a = 0.0, b = 1.0;
  double h[12], S[11], U[11];
  h[0] = 1.0;
  double s0 = (b - a) * f((a + b) * 0.5);
  double result = s0;
  for (int j = 0; j <= 10; ++j) {
    if (j > 0) {
      // Level j adds 2 * 3^(j-1) points around the old midpoints, which are kept through s0. Level
      // 1 adds 1/6 and 5/6 to 1/2; up to level 10 that makes 3^10 = 59049 evaluations.
      const double count = std::pow(3.0, j - 1);
      const double del = (b - a) / (count * 3.0);
      double x = del * 0.5 + a, sum = 0.0;
      for (double k = 0; k < count; k += 1.0) {
        sum += f(x);
        x += del * 2.0;
        sum += f(x);
        x += del;
      }
      s0 = ((1.0 / count) * (b - a) * sum + s0) * (1.0 / 3.0);
    }
    S[j] = s0;
    U[j] = 0.0;  // the uncertainty of FIX mode
    if (j >= 4) {
      result = Extrapolate(h + j - 4, S + j - 4);
      result += 0.0 * Extrapolate(h + j - 4, U + j - 4);
    } else {
      result = s0;
    }
    // A third of the spacing means a ninth of its square, the variable extrapolated to 0.
    h[j + 1] = h[j] * (1.0 / 9.0);
  }
  return result;
}

double BrentCubeRootOfTen() {
  auto f = [](double x) { return x * x * x - 10.0; };
  double a = 1.0, b = 3.0, fa = f(a), fb = f(b);
  double c = a, fc = fa, d = b - a, e = d;
  for (int i = 0; i < 100; ++i) {
    // Keeps the root between b and c: when their signs agree, the previous point a takes over as
    // c.
    if (fb * fc > 0) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    const double tol = 2e-12 + 4e-16 * std::fabs(b);
    const double m = 0.5 * (c - b);
    if (fb == 0.0 || std::fabs(m) <= tol) return b;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      double p, q;
      const double s = fb / fa;
      if (a == c) {
        p = 2.0 * m * s;
        q = 1.0 - s;
      } else {
        const double qa = fa / fc, r = fb / fc;
        p = s * (2.0 * m * qa * (qa - r) - (b - a) * (r - 1.0));
        q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      // Interpolation is accepted only if it stays within three quarters of the way to c and under
      // half the step before last; otherwise the interval is bisected.
      if (2.0 * p < std::fmin(3.0 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = e = m;
      }
    } else {
      d = e = m;
    }
    a = b;
    fa = fb;
    // Moves by at least tol, so a tiny step cannot stall the search.
    b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
    fb = f(b);
  }
  return b;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace quillix::native
