#pragma once

// The stack of X, Y, Z and T with LAST X: drops and rolls, and the keys ENTER, LST x, the two
// rolls and x><y.

namespace quillix {

struct MachineState;

void DropStack(MachineState& m, bool saveLastX);
void RollDown(MachineState& m);
void RollUp(MachineState& m);

// The stack keys.
void EnterKey(MachineState& m);  // ENTER
void LastXKey(MachineState& m);  // LST x
void RollDownKey(MachineState& m);
void RollUpKey(MachineState& m);
void ExchangeXYKey(MachineState& m);

}  // namespace quillix
