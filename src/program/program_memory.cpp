/*
 * Clearing and appending change the step vector and StepCount together, and SkipLine and FindStep
 * rely on that count for their bounds.
 */
#include "program/program_memory.h"

#include "core/state.h"

namespace quillix {

void InitProgramMemory(MachineState& m) {
  ClearProgramMemory(m);
}

void ClearProgramMemory(MachineState& m) {
  m.Program.steps.clear();
  m.Mode.StepCount = 0;
  m.Mode.CurrentLine = 0;
}

void GoToLine(MachineState& m, int line) {
  m.Mode.CurrentLine = line;
}

void SkipLine(MachineState& m) {
  const int next = m.Mode.CurrentLine + 1;
  GoToLine(m, next <= m.Mode.StepCount ? next : 0);
}

void AppendStep(MachineState& m, std::int32_t code) {
  m.Program.steps.push_back(code);
  m.Mode.StepCount = static_cast<std::int32_t>(m.Program.steps.size());
}

int FindStep(const MachineState& m, std::int32_t code) {
  const int count = m.Mode.StepCount;
  for (int offset = 1; offset <= count; ++offset) {
    // With 5 steps and the pointer at 4 the lines tried are 5, 1, 2, 3 and 4, so the pointer's own
    // line comes last.
    const int line = (m.Mode.CurrentLine + offset - 1) % count + 1;
    if (m.Program.steps[line - 1] == code) return line;
  }
  return -1;
}

}  // namespace quillix
