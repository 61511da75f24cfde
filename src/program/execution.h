#pragma once

#include <cstdint>

namespace quillix {

struct MachineState;

// Replays the step at the pointer as if its keys were tapped. Returns false
// when there was nothing to run (line 000, past the end, an error showing)
// or the step showed an error, which leaves the pointer on it.
bool ExecuteStep(MachineState& m);

// The worker's procedure: steps until the run is stopped or ends, then shows
// X. It holds the state lock for one step at a time, so taps and painting
// get in between steps.
void RunWorker(MachineState& m);
// Counts a step of a worker against the step budget; at the end of the
// budget the run stops as if tapped.
bool OverBudget(MachineState& m, std::int64_t& steps);

// Runs from the current line (000 means 001) on the worker, keeping the
// return stack; nothing happens while a run or its worker is still alive.
void StartRun(MachineState& m);
// StartRun with the return stack emptied: GSB from the keyboard.
void StartSubroutineRun(MachineState& m);

// R/S: from the keyboard it starts or resumes a run; as a step it stops it.
void RunOrStop(MachineState& m);
// PSE: as a step it stops the run and, unless it is the last step, pauses a
// second before going on.
void PauseKey(MachineState& m);
// The pause timer fell due: the program goes on after the PSE.
void EndPause(MachineState& m);

// SST and BST: the key-down half shows the line, the key-up half runs the
// step (SST) or only shows X again (BST).
void SstKeyDown(MachineState& m);
void SingleStepKey(MachineState& m);
void BackStepKey(MachineState& m);

}  // namespace quillix
