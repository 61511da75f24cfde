#pragma once

// The keys in program mode, each keystroke sequence recorded as a step or an edit of program
// memory, and the way into program mode.

namespace quillix {

struct MachineState;

// The program-mode handler of every key cell: records the completed
// keystroke sequence as a step, moves to another prefix, edits, or ignores
// the key, by the cell and the pending prefix.
void ProgramKey(MachineState& m);

// g P/R from run mode: program mode on, the current line shown.
void EnterProgramMode(MachineState& m);

}  // namespace quillix
