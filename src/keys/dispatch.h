#pragma once

namespace quillix {

struct MachineState;

// A pen-down that hit a cell (column, row), or none (column < 0).
void OnKeyPress(MachineState& m, int column, int row);
// The pen-up: acts on the cell of the last press.
void OnKeyRelease(MachineState& m);

}  // namespace quillix
