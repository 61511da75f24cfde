#include <cmath>

#include "math/complex_functions.h"
#include "math/real_functions.h"
#include "math/result_builders.h"

namespace quillix {

MathResult AbsoluteValue(const MathContext& ctx, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  if (ctx.complex) return ComplexAbsolute(x);
  return RealResult(std::fabs(x.re));
}

// INT and FRAC split the real part only and keep X's imaginary part, also in
// complex mode. The integer part of a ten-digit value is itself exact.
MathResult IntegerPartOf(const MathContext&, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  return UnroundedResult(IntegerPart(x.re), x.im);
}

MathResult FractionalPartOf(const MathContext&, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  return RealResult(FractionalPart(x.re), x.im);
}

}  // namespace quillix
