#pragma once

// The face settings the special keystrokes change: layout, brightness, separators, stack window
// and display colours, each kept in the mode block.

namespace quillix {

struct MachineState;

// Face settings reached through the special keystrokes; each is a word of
// the mode block and survives a restart.
void RotateLayout(MachineState& m);
void ChangeBrightness(MachineState& m, int step);
void ToggleSeparators(MachineState& m);
void ToggleStackWindow(MachineState& m);
// Display colours from the codes in R0-R4.
void SetColourScheme(MachineState& m);

}  // namespace quillix
