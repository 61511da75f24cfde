#include "program/evaluation.h"

#include "base/rounding.h"
#include "base/status.h"
#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/program_memory.h"
#include "core/state_lock.h"
#include "program/execution.h"
#include "program/flow_control.h"

namespace quillix {
namespace {

std::atomic<bool>& Active(MachineState& m, const FunctionMachine& machine) {
  return m.Work.*machine.active;
}

bool RunMachineStep(MachineState& m, const FunctionMachine& machine) {
  const int state = m.Mode.EvaluationState;
  if (state < 0 || state >= static_cast<int>(machine.steps.size())) {
    Active(m, machine) = false;  // a state no machine has: nothing to resume
    return false;
  }
  return machine.steps[state](m);
}

// True when the slice was spent with the machine still going.
bool RunDriverLoop(MachineState& m, const FunctionMachine& machine, const SliceLimit& limit,
                   std::int64_t& runSteps) {
  for (std::int64_t done = 0; Active(m, machine); ++done) {
    if (SliceSpent(m, limit, done)) return true;
    if (!RunMachineStep(m, machine)) break;
    OverBudget(m, runSteps);  // a spent budget stops the next evaluation step
    LetOthersIn(m);
  }
  return false;
}

// The whole loop at once, on the thread that asks.
void RunDriverLoop(MachineState& m, const FunctionMachine& machine) {
  std::int64_t runSteps = 0;
  RunDriverLoop(m, machine, SliceLimit{}, runSteps);
}

// The search for the label, the operand check and the machine's start.
bool SetUp(MachineState& m, const FunctionMachine& machine, int code) {
  m.Program.ProgramEdited = false;
  m.Evaluation.ReturnLine = m.Mode.CurrentLine;
  if (!FindStep(m, code)) {
    ShowError(m, kErrorLabel);
    return false;
  }
  if (IsDescriptor(m.X) || IsDescriptor(m.Y)) {
    ShowError(m, kErrorDescriptor);
    return false;
  }
  Active(m, machine) = true;
  m.Evaluation.FunctionLine = m.Mode.CurrentLine;
  m.Mode.EvaluationState = 0;
  machine.setUp(m);
  return true;
}

void StartDriverWorker(MachineState& m, const FunctionMachine& machine) {
  StartWorkerRun(m,
                 [&machine](MachineState& worker, const SliceLimit& limit, std::int64_t& runSteps) {
                   if (RunDriverLoop(worker, machine, limit, runSteps)) return true;
                   machine.afterWorker(worker);
                   return false;
                 });
}

void StartFromKeyboard(MachineState& m, const FunctionMachine& machine, int code) {
  if (m.Work.WorkerActive) return;
  // The label is looked for once first, so that ReturnLine is its own line.
  if (!FindStep(m, code)) {
    ShowError(m, kErrorLabel);
    return;
  }
  Active(m, machine) = false;  // a suspended search is abandoned
  if (!SetUp(m, machine, code)) return;
  m.Mode.ReturnStackDepth = 0;
  StartDriverWorker(m, machine);
}

// The words SOLVE and integration share; a machine started inside the
// other's function must give them back.
struct SharedWords {
  int evaluationState, returnLine, functionLine;
};

void RunAsStep(MachineState& m, const FunctionMachine& machine, int code) {
  if (Active(m, machine)) {
    ShowError(m, kErrorRecursion);
    return;
  }
  const SharedWords outer{m.Mode.EvaluationState, m.Evaluation.ReturnLine,
                          m.Evaluation.FunctionLine};
  if (!SetUp(m, machine, code)) return;
  const int stepLine = m.Evaluation.ReturnLine;
  RunDriverLoop(m, machine);
  GoToLine(m, stepLine);
  m.Work.JumpTarget = -1;
  machine.afterStep(m);
  if (!Active(m, machine)) {
    m.Mode.EvaluationState = outer.evaluationState;
    m.Evaluation.ReturnLine = outer.returnLine;
    m.Evaluation.FunctionLine = outer.functionLine;
  }
}

}  // namespace

bool ContinueWith(MachineState& m, int step) {
  m.Mode.EvaluationState = step;
  return true;
}

Value StackResult(MachineState& m, double v) {
  bool overflow = false;
  const double rounded = RoundToTenDigits(v, overflow);
  NoteOverflow(m, overflow);
  return MakeNumber(rounded);
}

bool StartEvaluation(MachineState& m, double x, int next) {
  // The stack only ever holds ten-digit numbers: the function sees the
  // argument the display would show.
  const Value v = StackResult(m, x);
  m.X = m.Y = m.Z = m.T = v;
  if (!PushReturn(m, m.Evaluation.ReturnLine)) return false;
  m.Mode.EvaluationState = next;
  GoToLine(m, m.Evaluation.FunctionLine);
  return true;
}

bool RunEvaluationStep(MachineState& m, double& result, int next) {
  auto collect = [&] {
    TerminateEntry(m);
    m.Mode.EvaluationState = next;
    result = m.X.re;
  };
  if (m.Work.StepFromTop) {
    m.Work.StepFromTop = false;
    collect();
    return true;
  }
  if (!m.Work.ProgramRunning || !ExecuteStep(m)) return false;
  if (m.Mode.CurrentLine == m.Evaluation.ReturnLine) {
    collect();
  } else if (m.Mode.CurrentLine == 0) {
    ReturnFromSubroutine(m);
    collect();
  }
  return true;
}

void InvokeFunction(MachineState& m, const FunctionMachine& machine, int code) {
  if (m.Work.ProgramRunning) {
    RunAsStep(m, machine, code);
  } else {
    StartFromKeyboard(m, machine, code);
  }
}

void ResumeFunction(MachineState& m, const FunctionMachine& machine) {
  if (m.Work.ProgramRunning || m.Work.WorkerActive) return;
  StartDriverWorker(m, machine);
}

void AdvanceFunction(MachineState& m, const FunctionMachine& machine) {
  RunDriverLoop(m, machine);
}

}  // namespace quillix
