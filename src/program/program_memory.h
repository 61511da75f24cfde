#pragma once

#include <cstdint>
#include <vector>

namespace quillix {

struct MachineState;

inline constexpr int kMaxSteps = 999;

// The keystroke program below the fixed line 000. Line k (1..StepCount) is
// steps[k - 1]; the line count and the pointer are words of the mode block.
struct ProgramMemory {
  std::vector<std::int32_t> steps;
};

void InitProgramMemory(MachineState& m);
void ClearProgramMemory(MachineState& m);
// Moves the program pointer; callers check 0 <= line <= StepCount first.
void GoToLine(MachineState& m, int line);
// Moves the pointer one line on, wrapping from the last line to 000. A step
// that skips the next line calls it; the run's own advance after the step
// then makes it two lines, while from the keyboard it is the one line.
void SkipLine(MachineState& m);
// Appends a step read from the state file.
void AppendStep(MachineState& m, std::int32_t code);
// Searches for a step from the line after the pointer onwards, wrapping
// through line 000; returns its line or -1.
int FindStep(const MachineState& m, std::int32_t code);

}  // namespace quillix
