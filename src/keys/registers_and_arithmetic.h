#pragma once

// STO, RCL and x>< on the registers, their arithmetic forms included, and the frame of the
// + - x / keys around the number routines.

#include "base/status.h"
#include "base/value.h"
#include "math/math_types.h"

namespace quillix {

struct MachineState;

// The register part of STO and RCL; state is the pending prefix (STO, STO
// arithmetic, RCL, RCL arithmetic). StoreRegister writes the register only on
// success; RecallRegister returns the new X.
StatusCode StoreRegister(MachineState& m, int state, int index, Value x);
MathResult RecallRegister(const MachineState& m, int state, int index, Value x);

// Whole key actions: the stack frame around the operations above.
void ArithmeticKey(MachineState& m, MathResult (*operation)(Value, Value, bool));
void StoreKey(MachineState& m, int index);
void RecallKey(MachineState& m, int index);
void ExchangeRegisterKey(MachineState& m, int index);  // x>< n

}  // namespace quillix
