#include "math/real_functions.h"
#include "math/result_builders.h"

namespace quillix {

// Both act on the real parts only; X's imaginary part is kept, also in
// complex mode.

MathResult Percent(const MathContext&, Value y, Value x) {
  if (AnyDescriptor(y, x)) return Failure(kErrorDescriptor);
  return RealResult((x.re * y.re) * 0.01, x.im);
}

// The difference is taken at ten digits, so that nearly equal operands
// leave no binary residue to be magnified by the division.
MathResult PercentChange(const MathContext&, Value y, Value x) {
  if (AnyDescriptor(y, x)) return Failure(kErrorDescriptor);
  if (y.re == 0.0) return Failure(kErrorMath);
  return RealResult((RoundedDifference(x.re, y.re) / y.re) * 100.0, x.im);
}

}  // namespace quillix
