#pragma once

// Running programs: a step replayed as its keys, the worker that runs them in slices, R/S and
// PSE, SST and BST.

#include <cstdint>
#include <functional>

#include "core/platform.h"
#include "core/state.h"

namespace quillix {

struct MachineState;
struct KeyCellId;

// How a step replays its key. The keys, one layer up, install it before main
// (keys/key_handlers.cpp), so the program never calls up into them.
using StepReplay = void (*)(MachineState&, KeyCellId);
void SetStepReplay(StepReplay replay);

// The run handler of a key cell, which a replayed step calls without
// looking it up at every run of the step; the keys install it with the
// replay. Without it the replay above is used.
using StepKey = void (*)(MachineState&);
using StepKeyLookup = StepKey (*)(KeyCellId);
void SetStepKeyLookup(StepKeyLookup lookup);

// The register keys a decoded STO, RCL or x>< step calls straight away; the
// keys install them as they install the replay.
struct RegisterKeys {
  void (*store)(MachineState&, int reg);
  void (*recall)(MachineState&, int reg);
  void (*exchange)(MachineState&, int reg);
};
void SetRegisterKeys(const RegisterKeys& keys);

// Replays the step at the pointer as if its keys were tapped. Returns false
// when there was nothing to run (line 000, past the end, an error showing)
// or the step showed an error, which leaves the pointer on it.
bool ExecuteStep(MachineState& m);
// ExecuteStep, or the steps of the number the step at the pointer begins
// when `room` (steps) allows them all: the steps done, 0 for none.
int ExecuteSteps(MachineState& m, std::int64_t room);

// A worker's work, one slice of it: true when the slice's limit came with
// the run still going, false when the run is over. `runSteps` counts the
// run's steps across its slices, against the step budget.
using WorkerWork = std::function<bool(MachineState&, const SliceLimit&, std::int64_t& runSteps)>;

// Shows "RUNNING" and hands `work` to a new worker, which holds the state
// lock during each slice (stepping aside between steps, see LetOthersIn) and
// ends the run showing X, or the error that stopped it.
void StartWorkerRun(MachineState& m, WorkerWork work);
// Whether a slice that has done `done` steps has reached its limit. Inline,
// as every step of a run asks, with the clock read out of line.
inline bool SliceSpent(MachineState& m, const SliceLimit& limit, std::int64_t done);
bool SliceDeadlinePassed(MachineState& m, const SliceLimit& limit);
// Counts a step of a worker against the step budget; at the end of the
// budget the run stops as if tapped.
inline bool OverBudget(MachineState& m, std::int64_t& steps);
void StopAtTheEndOfTheBudget(MachineState& m);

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

inline bool SliceSpent(MachineState& m, const SliceLimit& limit, std::int64_t done) {
  if (limit.steps >= 0 && done >= limit.steps) return true;
  // The clock is read every few hundred steps only: a step is far shorter
  // than a clock reading (a call out of the WebAssembly in a browser), and
  // a few hundred steps take some microseconds.
  constexpr std::int64_t kStepsPerClockReading = 512;
  return limit.deadlineMilliseconds >= 0 && done % kStepsPerClockReading == 0 && done > 0 &&
         SliceDeadlinePassed(m, limit);
}

inline bool OverBudget(MachineState& m, std::int64_t& steps) {
  if (m.Work.StepBudget < 0 || steps++ < m.Work.StepBudget) return false;
  StopAtTheEndOfTheBudget(m);
  return true;
}

}  // namespace quillix
