#pragma once

// The frames the function keys run their math routines in: the entry ended, the routine called,
// then the stack, LAST X and display updated, or the error shown with nothing changed.

#include "math/math_types.h"

namespace quillix {

struct MachineState;

using UnaryFunction = MathResult (*)(const MathContext&, Value);
using BinaryFunction = MathResult (*)(const MathContext&, Value, Value);

MathContext ContextOf(const MachineState& m);

// The frames every function key runs its routine in: TerminateEntry, call,
// message on failure with nothing changed, else LAST X and the stack updated,
// X shown and the operation finished.
void OneOperand(MachineState& m, UnaryFunction f);
void TwoOperand(MachineState& m, BinaryFunction f);
// Y and X in, Y stays (%, delta %).
void PercentOperand(MachineState& m, BinaryFunction f);
// Polar and rectangular conversions: X and Y both replaced in real mode.
void ConversionOperand(MachineState& m, BinaryFunction f);

// Cancel with redisplay: the pending prefix goes, X is shown again.
void CancelWithRedisplay(MachineState& m);

}  // namespace quillix
