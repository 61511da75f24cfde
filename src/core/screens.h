#pragma once

// Which screen the window shows: the calculator face, the memory window or
// the special-keystrokes page. The machine only keeps the choice; what each
// screen looks like and where it is tapped is the shell's.

namespace quillix {

struct MachineState;

inline constexpr int kCalculatorScreen = 0;
inline constexpr int kMemoryScreen = 1;
inline constexpr int kKeystrokesScreen = 2;

// Opens the memory window, or closes it when it is open.
void ToggleMemoryWindow(MachineState& m);
// Back to the calculator face; no key counts as held any more.
void ShowCalculator(MachineState& m);
// From the memory window to the page of special keystrokes.
void ShowKeystrokesPage(MachineState& m);

}  // namespace quillix
