// The standard normal distribution and its inverse.
#include "math/normal_distribution.h"

#include <cmath>
#include <limits>

#include "math/result_builders.h"

namespace quillix {
namespace {

// Φ: the rational approximation P/Q below 7.071, highest power first.
constexpr double kCdfNumerator[7] = {0.03526249659989109, 0.7003830644436881, 6.37396220353165,
                                     33.912866078383,     112.0792914978709,  221.2135961699311,
                                     220.2068679123761};
// One term longer than the numerator: degree 7 under degree 6. At x = 0 only the last terms
// remain, 220.2068679 / 440.4137358 = 0.5, which is the median.
constexpr double kCdfDenominator[8] = {0.08838834764831845, 1.755667163182642, 16.06417757920695,
                                       86.78073220294608,   296.5642487796737, 637.3336333788311,
                                       793.8265125199484,   440.4137358247522};
// At 37 the factor exp(-x²/2) is already near 5E-298, close to the bottom of the double range;
// farther out the answer is exactly 0 or 1.
constexpr double kCdfSaturation = 37.0;
constexpr double kCdfContinuedFractionFrom = 7.071;  // as given, not 7.0710678
constexpr double kContinuedFractionStart = 0.65;
constexpr double kInverseSqrtTwoPi = 0.3989422804014326;

// Φ⁻¹: Wichura, Algorithm AS 241 (PPND16), Applied Statistics 37 (1988),
// 477-484, each set from the constant term up.
constexpr double kA[8] = {3.3871328727963666080e0,  1.3314166789178437745e+2,
                          1.9715909503065514427e+3, 1.3731693765509461125e+4,
                          4.5921953931549871457e+4, 6.7265770927008700853e+4,
                          3.3430575583588128105e+4, 2.5090809287301226727e+3};
constexpr double kB[7] = {4.2313330701600911252e+1, 6.8718700749205790830e+2,
                          5.3941960214247511077e+3, 2.1213794301586595867e+4,
                          3.9307895800092710610e+4, 2.8729085735721942674e+4,
                          5.2264952788528545610e+3};
constexpr double kC[8] = {1.42343711074968357734e0,  4.63033784615654529590e0,
                          5.76949722146069140550e0,  3.64784832476320460504e0,
                          1.27045825245236838258e0,  2.41780725177450611770e-1,
                          2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr double kD[7] = {2.05319162663775882187e0,  1.67638483018380384940e0,
                          6.89767334985100004550e-1, 1.48103976427480074590e-1,
                          1.51986665636164571966e-2, 5.47593808499534494600e-4,
                          1.05075007164441684324e-9};
constexpr double kE[8] = {6.65790464350110377720e0,  5.46378491116411436990e0,
                          1.78482653991729133580e0,  2.96560571828504891230e-1,
                          2.65321895265761230930e-2, 1.24266094738807843860e-3,
                          2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr double kF[7] = {5.99832206555887937690e-1, 1.36929880922735805310e-1,
                          1.48753612908506148525e-2, 7.86869131145613259100e-4,
                          1.84631831751005468180e-5, 1.42151175831644588870e-7,
                          2.04426310338993978564e-15};
constexpr double kHalf = 0.5;
// The limits and shifts belong to the coefficient sets: A and B expect 0.180625 - q², C and D
// expect r - 1.6, E and F expect r - 5. Changing a limit or shift alone makes the polynomials run
// on arguments they were not fitted for.
constexpr double kCentralLimit = 0.425;
constexpr double kCentralSquare = 0.180625;  // 0.425²
constexpr double kIntermediateShift = 1.6;
constexpr double kTailLimit = 5.0;

// c0 + c1·r + ... + c7·r⁷ by Horner's rule, as the published algorithm
// evaluates it.
double Numerator(const double (&c)[8], double r) {
  double sum = c[7];
  for (int i = 6; i >= 0; --i) sum = sum * r + c[i];
  return sum;
}

// 1 + d1·r + ... + d7·r⁷.
double Denominator(const double (&d)[7], double r) {
  double sum = d[6];
  for (int i = 5; i >= 0; --i) sum = sum * r + d[i];
  // The last step stands outside the loop because the implied constant term 1 is not in the table.
  return sum * r + 1.0;
}

}  // namespace

// Works out the tail beyond |x| first and lets the sign of x choose between t and 1 - t. A
// negative x thus gets its small probability directly, without the digits lost by subtracting from
// 1. For x = -2 the tail 0.02275 is the answer; for x = 2 it is 0.97725.
double LowerTailProbability(double x) {
  const double y = std::fabs(x);
  if (y > kCdfSaturation) return x > 0.0 ? 1.0 : 0.0;
  const double e = std::exp((y * y) * -0.5);
  double t = 0.0;
  if (y < kCdfContinuedFractionFrom) {
    double p = kCdfNumerator[0];
    for (int i = 1; i < 7; ++i) p = p * y + kCdfNumerator[i];
    double q = kCdfDenominator[0];
    for (int i = 1; i < 8; ++i) q = q * y + kCdfDenominator[i];
    t = (p * e) / q;
  } else {
    // The continued fraction y + 1/(y + 2/(y + 3/(y + 4/(y + 0.65)))) is evaluated from the
    // innermost term outwards, so the order of these lines is fixed. The density divided by it is
    // the tail.
    double g = y + kContinuedFractionStart;
    g = 4.0 / g + y;
    g = 3.0 / g + y;
    g = 2.0 / g + y;
    g = 1.0 / g + y;
    t = (e * kInverseSqrtTwoPi) / g;
  }
  return x >= 0.0 ? 1.0 - t : t;
}

// Splits the range by distance from the median and uses one pair of polynomials in each part. NaN
// stands for no answer, and NormalQuantile turns it into a status.
double PercentagePoint(double p) {
  constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
  if (p > 1.0) return kNoValue;
  const double q = p - kHalf;
  if (std::fabs(q) <= kCentralLimit) {
    // r runs from 0 at the edge of the central range to 0.180625 at the median. The ratio depends
    // on q² only, so the factor q supplies the sign and makes p = 0.5 give exactly 0.
    const double r = kCentralSquare - q * q;
    return q * Numerator(kA, r) / Denominator(kB, r);
  }
  double r = q < 0.0 ? p : 1.0 - p;
  // Both p = 0 and p = 1 arrive here with r = 0, and a negative p with r below 0; the logarithm
  // that follows needs a positive argument.
  if (r <= 0.0) return kNoValue;
  // For p = 0.001, r becomes sqrt(6.908) = 2.628, the intermediate set is used at 1.028, and v =
  // 3.09 is returned as -3.09 because p lies below the median.
  r = std::sqrt(-std::log(r));
  double v = 0.0;
  // r exceeds 5 only when the nearer tail is smaller than exp(-25), about 1.4E-11.
  if (r <= kTailLimit) {
    r = r - kIntermediateShift;
    v = Numerator(kC, r) / Denominator(kD, r);
  } else {
    r = r - kTailLimit;
    v = Numerator(kE, r) / Denominator(kF, r);
  }
  return q < 0.0 ? -v : v;
}

MathResult NormalCdf(const MathContext&, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  return RealResult(LowerTailProbability(x.re), x.im);
}

MathResult NormalQuantile(const MathContext&, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  const double v = PercentagePoint(x.re);
  if (std::isnan(v)) return Failure(kErrorMath);
  return RealResult(v, x.im);
}

// The pointers lead to the same static tables that PercentagePoint reads, so they stay valid for
// the whole run and the receiver must not free them.
QuantileCoefficients CentralCoefficients() {
  return {kA, kB};
}
QuantileCoefficients IntermediateCoefficients() {
  return {kC, kD};
}
QuantileCoefficients FarTailCoefficients() {
  return {kE, kF};
}

}  // namespace quillix
