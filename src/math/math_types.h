#pragma once

// What the math routines take and give: the settings of the machine they may read, and the
// result with its status. The routines never see the machine itself.

#include "base/number_format.h"
#include "base/status.h"
#include "base/value.h"

namespace quillix {

// What a math routine may read of the machine: passed in by value so the
// routines stay pure.
struct MathContext {
  bool complex = false;  // flag 8
  int angleMode = 0;     // 0 DEG, 1 RAD, 2 GRAD
  DisplayFormat display;
};

// A routine's answer. On a status other than 12 nothing else is meaningful
// and the caller changes nothing. `y` is written only by the routines that
// replace two stack levels (polar and rectangular conversions in real mode);
// `overflow` asks the caller to set flag 9.
struct MathResult {
  StatusCode status = kStatusOk;
  Value x;
  Value y;
  bool overflow = false;
};

}  // namespace quillix
