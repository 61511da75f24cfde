#include "program/execution.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "base/status.h"
#include "core/display.h"
#include "core/entry.h"
#include "core/listing.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "core/state_lock.h"
#include "program/evaluation.h"
#include "program/flow_control.h"
#include "program/integration.h"
#include "program/solve.h"

namespace quillix {
namespace {

constexpr int kBlinkMilliseconds = 1000;
constexpr int kPauseMilliseconds = 1000;

constinit StepReplay g_replay_step = nullptr;
constinit RegisterKeys g_register_keys = {};

// A step as if its keys were tapped: its prefix made pending, then the
// handler of its cell.
void ReplayStep(MachineState& m, const DecodedStep& s) {
  if (s.prefix != kNoPrefix) SetPrefix(m, s.prefix);
  g_replay_step(m, KeyCellId{s.column, s.row});
}

// What the key handlers do for a label operand before they act on it: the
// entry ends, the dot a digit label took is used up.
void TakeLabelOperand(MachineState& m, const DecodedStep& s) {
  SetPrefix(m, s.prefix);
  TerminateEntry(m);
  m.Work.DotFlag = 0;
}

void LabelStep(MachineState& m, const DecodedStep& s) {
  TakeLabelOperand(m, s);
  ShowXAndFinish(m, kLiftUnchanged);
}

void GoToStep(MachineState& m, const DecodedStep& s) {
  TakeLabelOperand(m, s);
  SetPrefix(m, kNoPrefix);
  GoToLine(m, s.target);
  m.Work.JumpTarget = s.target;
  ShowXAndFinish(m, kLiftEnable);
}

// Only while running: from the keyboard a GSB starts a run instead.
void GoSubStep(MachineState& m, const DecodedStep& s) {
  TakeLabelOperand(m, s);
  SetPrefix(m, kNoPrefix);
  if (!PushReturn(m, LineAfter(m, m.Mode.CurrentLine))) return;
  GoToLine(m, s.target);
  m.Work.JumpTarget = s.target;
}

// What the digit key does under a register prefix: the entry ends, the dot
// is used up, and the prefix's own operation runs on the register.
void RegisterStep(MachineState& m, const DecodedStep& s) {
  SetPrefix(m, s.prefix);
  TerminateEntry(m);
  m.Work.DotFlag = 0;
  const int reg = s.operand;
  if (s.prefix == kPrefixDse || s.prefix == kPrefixIsg) {
    LoopOnRegister(m, reg, s.prefix == kPrefixIsg);
  } else if (s.prefix == kPrefixExchange) {
    g_register_keys.exchange(m, reg);
  } else if (IsStoreState(s.prefix)) {
    g_register_keys.store(m, reg);
  } else {
    g_register_keys.recall(m, reg);
  }
}

// The decoded action of a step. A case that cannot act the same as the keys
// would here (a prefix left pending, a label that is missing) replays them.
void PerformStep(MachineState& m, const DecodedStep& s) {
  switch (s.action) {
    case StepAction::kDigit:
      if (m.Mode.PrefixState != kNoPrefix) break;
      EnterDigit(m, s.operand);
      return;
    case StepAction::kPoint:
      if (m.Mode.PrefixState != kNoPrefix) break;
      EnterDecimalPoint(m);
      return;
    case StepAction::kLabel:
      LabelStep(m, s);
      return;
    case StepAction::kGoTo:
      if (s.target < 0) break;
      GoToStep(m, s);
      return;
    case StepAction::kGoSub:
      if (s.target < 0 || !m.Work.ProgramRunning) break;
      GoSubStep(m, s);
      return;
    case StepAction::kRegister:
      RegisterStep(m, s);
      return;
    case StepAction::kNothing:
      return;
    case StepAction::kReplay:
      break;
  }
  ReplayStep(m, s);
}

// Whether the number `s` begins can go into the entry whole: no number
// being keyed, nothing pending, room for all its steps.
const LiteralEntry* WholeLiteral(MachineState& m, const DecodedStep& s, std::int64_t room) {
  if (s.literal < 0 || room < 2 || m.Work.ReplayKeys) return nullptr;
  const WorkingState& w = m.Work;
  if (m.Mode.PrefixState != kNoPrefix || w.StartNewNumber != 1 || w.DigitCount != 0 ||
      w.ExponentEntry != 0) {
    return nullptr;
  }
  const LiteralEntry& e = LiteralOf(m, s);
  return e.steps <= room ? &e : nullptr;
}

// The steps of a number at once: the entry left as its last step leaves it,
// the pointer after that step (EnterDigit and EnterDecimalPoint in one).
void KeyLiteral(MachineState& m, const LiteralEntry& e) {
  LiftStack(m);
  m.Work.StartNewNumber = 0;
  m.Mode.EntryState = kKeying;
  m.Display.MantissaNegative = false;
  m.Display.ExponentNegative = false;
  if (e.startsWithDigit && m.Work.ClearImagOnEntry == 1) m.X.im = 0.0;
  m.Display.EntryText = e.text;
  m.Work.DigitCount = e.digitCount;
  m.Work.DecimalCount = e.decimalCount;
  FormatEntry(m, e.shownDecimals);
  m.Work.CurrentCell = KeyCellId{e.lastColumn, e.lastRow};
  m.Work.DotFlag = 0;
  m.Work.JumpTarget = -1;
  int line = m.Mode.CurrentLine;
  for (int i = 0; i < e.steps; ++i) line = LineAfter(m, line);
  m.Mode.CurrentLine = line;
}

// How many steps this turn of a run may take: what is left of the slice
// and of the step budget (which has counted one already).
std::int64_t StepRoom(const MachineState& m, const SliceLimit& limit, std::int64_t done,
                      std::int64_t runSteps) {
  std::int64_t room = INT64_MAX;
  if (limit.steps >= 0) room = limit.steps - done;
  if (m.Work.StepBudget >= 0) room = std::min(room, m.Work.StepBudget - runSteps + 1);
  return room;
}

// The end of every run on the worker: X shown unless an error stopped it.
void FinishRun(MachineState& m) {
  m.platform->StopTimer(TimerId::Run);
  TerminateEntry(m);
  m.Work.ProgramRunning = false;
  if (!ErrorShowing(m)) ShowX(m);
  FinishOperation(m, kLiftUnchanged, 1);
  m.Work.WorkerActive = false;
  m.platform->RequestRedraw();
}

// The steps of a program, one after the other, until the run stops or the
// slice is spent.
bool RunSteps(MachineState& m, const SliceLimit& limit, std::int64_t& runSteps) {
  for (std::int64_t done = 0; m.Work.ProgramRunning; ++done) {
    if (SliceSpent(m, limit, done)) return true;
    if (OverBudget(m, runSteps)) break;
    const int steps = ExecuteSteps(m, StepRoom(m, limit, done, runSteps));
    if (steps == 0) break;
    done += steps - 1;
    runSteps += steps - 1;
    LetOthersIn(m);
  }
  return false;
}

// Shows the listing line while the key is held; the key-up half restores the
// display that was there.
void PreviewLine(MachineState& m) {
  m.SavedDisplay = m.Display;
  m.Work.LinePreviewShown = true;
  ShowCurrentLine(m);
}

void RestorePreviewedDisplay(MachineState& m) {
  if (!m.Work.LinePreviewShown) return;
  m.Display = m.SavedDisplay;
  m.Work.LinePreviewShown = false;
}

}  // namespace

void SetStepReplay(StepReplay replay) {
  g_replay_step = replay;
}

void SetRegisterKeys(const RegisterKeys& keys) {
  g_register_keys = keys;
}

bool ExecuteStep(MachineState& m) {
  return ExecuteSteps(m, 1) > 0;
}

int ExecuteSteps(MachineState& m, std::int64_t room) {
  const int line = m.Mode.CurrentLine;
  if (line == 0 || line > m.Mode.StepCount || ErrorShowing(m)) return 0;
  // No step changes the program while it runs (only program mode does), so
  // the decoded step stays where it is.
  const DecodedStep& s = *StepToRun(m);
  // A number goes in whole; a stop can still fall inside it when the run
  // has room for only some of its digits (they are then keyed one by one).
  if (const LiteralEntry* e = WholeLiteral(m, s, room)) {
    KeyLiteral(m, *e);
    return e->steps;
  }
  m.Work.CurrentCell = KeyCellId{s.column, s.row};
  m.Work.JumpTarget = -1;
  if (s.action == StepAction::kNothing) {
    // Replayed, it would execute itself again: not even its prefix is made
    // pending.
  } else if (m.Work.ReplayKeys) {
    ReplayStep(m, s);
  } else {
    PerformStep(m, s);
  }
  if (ErrorShowing(m)) return 0;
  AdvanceAfterStep(m);
  return 1;
}

void StartWorkerRun(MachineState& m, WorkerWork work) {
  m.Work.ProgramRunning = true;
  ShowMessage(m, kMessageRunning, false);
  m.platform->StartTimer(TimerId::Run, kBlinkMilliseconds);
  m.Work.WorkerActive = true;
  m.platform->StartWorker(
      [&m, work = std::move(work), runSteps = std::int64_t{0}](const SliceLimit& limit) mutable {
        std::unique_lock<std::mutex> lock(m.StateLock);
        m.Work.WorkerLock = &lock;
        const bool more = work(m, limit, runSteps);
        m.Work.WorkerLock = nullptr;
        if (more) return true;
        FinishRun(m);
        lock.unlock();
        AnnounceWorkerEnd(m);
        return false;
      });
}

bool SliceSpent(MachineState& m, const SliceLimit& limit, std::int64_t done) {
  if (limit.steps >= 0 && done >= limit.steps) return true;
  // The clock is read every few hundred steps only: a step is far shorter
  // than a clock reading (a call out of the WebAssembly in a browser), and
  // a few hundred steps take some microseconds.
  constexpr std::int64_t kStepsPerClockReading = 512;
  return limit.deadlineMilliseconds >= 0 && done % kStepsPerClockReading == 0 && done > 0 &&
         m.platform->NowMilliseconds() >= limit.deadlineMilliseconds;
}

bool OverBudget(MachineState& m, std::int64_t& steps) {
  if (m.Work.StepBudget < 0 || steps++ < m.Work.StepBudget) return false;
  m.Work.ProgramRunning = false;
  return true;
}

void StartRun(MachineState& m) {
  if (m.Work.ProgramRunning || m.Work.WorkerActive) return;
  // Line 001 only where there is one: an empty program keeps the pointer at
  // 000 and the run ends at once.
  if (m.Mode.CurrentLine == 0 && m.Mode.StepCount > 0) m.Mode.CurrentLine = 1;
  GoToLine(m, m.Mode.CurrentLine);
  FinishOperation(m, kLiftEnable, 1);
  StartWorkerRun(m, RunSteps);
}

// A run the user starts from the keyboard is no longer a single step: a
// pause it reaches pauses, whatever SST showed before.
void StartSubroutineRun(MachineState& m) {
  if (m.Work.ProgramRunning || m.Work.WorkerActive) return;
  m.Mode.ReturnStackDepth = 0;
  m.Work.SingleStepShown = false;
  StartRun(m);
}

void RunOrStop(MachineState& m) {
  if (m.Work.ProgramRunning) {  // a step: the run stops after it
    m.Work.ProgramRunning = false;
    return;
  }
  TerminateEntry(m);
  m.Work.SingleStepShown = false;  // the keyboard starts a run, not a step
  if (m.Mode.StepCount == 0) {
    ShowXAndFinish(m, kLiftEnable);
    return;
  }
  // A suspended SOLVE or integration goes on, unless its program changed.
  if (!m.Program.ProgramEdited) {
    if (m.Work.SolveActive) {
      ResumeFunction(m, SolveMachine());
      return;
    }
    if (m.Work.IntegrateActive) {
      ResumeFunction(m, IntegrationMachine());
      return;
    }
  }
  m.Work.SolveActive = false;
  m.Work.IntegrateActive = false;
  StartRun(m);
}

void PauseKey(MachineState& m) {
  TerminateEntry(m);
  ShowX(m);
  if (!m.Work.ProgramRunning) {
    m.Work.SingleStepShown = false;
    FinishOperation(m, kLiftUnchanged, 1);
    return;
  }
  if (m.Work.SingleStepShown) {
    m.Work.SingleStepShown = false;
  } else if (m.Mode.CurrentLine < m.Mode.StepCount) {
    m.Work.PausePending = true;
    m.platform->StartTimer(TimerId::Pause, kPauseMilliseconds);
  }
  m.Work.ProgramRunning = false;
}

void EndPause(MachineState& m) {
  m.Work.PausePending = false;
  m.platform->StopTimer(TimerId::Pause);
  if (m.Work.SolveActive) {
    ResumeFunction(m, SolveMachine());
  } else if (m.Work.IntegrateActive) {
    ResumeFunction(m, IntegrationMachine());
  } else {
    StartRun(m);
  }
}

void SstKeyDown(MachineState& m) {
  if (ErrorShowing(m) || m.Work.ProgramRunning || m.Work.WorkerActive || m.Work.PausePending) {
    return;
  }
  const int state = m.Mode.PrefixState;
  if (state == kNoPrefix || state == kPrefixExponent) {
    if (m.Mode.StepCount > 0 && m.Mode.CurrentLine == 0) {
      TerminateEntry(m);
      FinishOperation(m, kLiftEnable, 1);
      m.Mode.CurrentLine = 1;
      m.Work.StepFromTop = true;
    }
    GoToLine(m, m.Mode.CurrentLine);
    m.Work.SingleStepShown = true;
    PreviewLine(m);
  } else if (IsGState(state)) {
    GoToLine(m, m.Mode.CurrentLine == 0 ? m.Mode.StepCount : m.Mode.CurrentLine - 1);
    PreviewLine(m);
  }
}

void SingleStepKey(MachineState& m) {
  RestorePreviewedDisplay(m);
  if (m.Mode.StepCount == 0) {
    TerminateEntry(m);
    ShowXAndFinish(m, kLiftEnable);
    return;
  }
  // A suspended machine first moves on to its next function step.
  if (m.Work.IntegrateActive) {
    AdvanceFunction(m, IntegrationMachine());
  } else if (m.Work.SolveActive) {
    AdvanceFunction(m, SolveMachine());
  }
  if (m.Mode.CurrentLine == 0) m.Mode.CurrentLine = 1;
  GoToLine(m, m.Mode.CurrentLine);
  m.Work.ProgramRunning = true;
  ExecuteStep(m);
  m.Work.ProgramRunning = false;
}

void BackStepKey(MachineState& m) {
  RestorePreviewedDisplay(m);
  TerminateEntry(m);
  SetPrefix(m, kNoPrefix);
  ShowXAndFinish(m, kLiftUnchanged);
}

}  // namespace quillix
