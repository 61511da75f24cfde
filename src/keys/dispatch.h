#pragma once

// The key dispatcher: a press and a release on a face cell, sent to that cell's handler by the
// mode (run, program, a run in progress) and any message showing.

namespace quillix {

struct MachineState;

// A pen-down that hit a cell (column, row), or none (column < 0).
void OnKeyPress(MachineState& m, int column, int row);
// The pen-up: acts on the cell of the last press.
void OnKeyRelease(MachineState& m);

}  // namespace quillix
