#pragma once

// The driver SOLVE and integration share: the loop through their state machines, and the
// evaluations of the user's function between its states.

#include <atomic>
#include <span>
#include <type_traits>

#include "core/state.h"

namespace quillix {

// One state of SOLVE's or integration's state machine: false stops the
// driver loop (a result, an error, or an evaluation that cannot go on).
using EvaluationStep = bool (*)(MachineState&);

// What the shared driver needs to know of SOLVE and of integration.
struct FunctionMachine {
  std::span<const EvaluationStep> steps;
  std::atomic<bool> WorkingState::*active;
  // Work of the machine's own once the common set-up has succeeded.
  void (*setUp)(MachineState&);
  // On the worker, after the loop: extra results such as LAST X.
  void (*afterWorker)(MachineState&);
  // In a running program, after the loop, with the pointer back on the step.
  void (*afterStep)(MachineState&);
};

// Puts x into the four stack registers and calls the function: ReturnLine
// is pushed and the pointer goes to FunctionLine. "ERROR 5" when seven
// returns are pending.
bool StartEvaluation(MachineState& m, double x, int next);
// Runs one step of the function. When it has come back (or ran off the end
// of memory), X is the function's value: `result` takes it and the machine
// moves on to `next`. False when no step could run.
bool RunEvaluationStep(MachineState& m, double& result, int next);

// Names the machine's next state; the driver loop goes on.
bool ContinueWith(MachineState& m, int step);

// SOLVE and integration name their states with an enum of their own, in the
// order of their step table; these pass its number on.
template <typename Step>
requires std::is_enum_v<Step>
bool StartEvaluation(MachineState& m, double x, Step next) {
  return StartEvaluation(m, x, static_cast<int>(next));
}
template <typename Step>
requires std::is_enum_v<Step>
bool RunEvaluationStep(MachineState& m, double& result, Step next) {
  return RunEvaluationStep(m, result, static_cast<int>(next));
}
template <typename Step>
requires std::is_enum_v<Step>
bool ContinueWith(MachineState& m, Step next) {
  return ContinueWith(m, static_cast<int>(next));
}

// A result for the stack: rounded to ten digits, flag 9 on a clamp.
Value StackResult(MachineState& m, double v);

// SOLVE or integration of the function at label `code`: from the keyboard
// on the worker, or at once on the running program's thread.
void InvokeFunction(MachineState& m, const FunctionMachine& machine, int code);
// R/S or the end of a pause: a suspended machine goes on on a new worker.
void ResumeFunction(MachineState& m, const FunctionMachine& machine);
// SST: the machine advances on this thread up to its next function step.
void AdvanceFunction(MachineState& m, const FunctionMachine& machine);

}  // namespace quillix
