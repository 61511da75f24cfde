#pragma once

// The common endings of the math routines: every value that leaves them has passed the
// ten-digit rounding, and a clamp is reported through MathResult::overflow.

#include "base/rounding.h"
#include "math/complex.h"
#include "math/math_types.h"

namespace quillix {

inline MathResult Failure(StatusCode status) {
  MathResult result;
  result.status = status;
  return result;
}

inline MathResult RealResult(double re, double im = 0.0) {
  MathResult result;
  const double rounded = RoundToTenDigits(re, result.overflow);
  result.x = MakeNumber(rounded, im);
  return result;
}

// For INT and RND, whose values are already on the display grid.
inline MathResult UnroundedResult(double re, double im = 0.0) {
  MathResult result;
  result.x = MakeNumber(re, im);
  return result;
}

inline MathResult ComplexResult(Value z) {
  MathResult result;
  result.x = RoundComplex(z, result.overflow);
  return result;
}

inline bool AnyDescriptor(Value a, Value b) {
  return IsDescriptor(a) || IsDescriptor(b);
}

}  // namespace quillix
