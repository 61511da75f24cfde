#include "program/execution.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>

#include "base/status.h"
#include "core/display.h"
#include "core/entry.h"
#include "core/keytable.h"
#include "core/listing.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/stack.h"
#include "core/state.h"
#include "core/state_lock.h"
#include "math/arithmetic.h"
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
constinit StepKeyLookup g_step_key = nullptr;

// A step as if its keys were tapped: its prefix made pending, then the
// handler of its cell.
void ReplayStep(MachineState& m, const DecodedStep& s) {
  if (s.prefix != kNoPrefix) SetPrefix(m, s.prefix);
  g_replay_step(m, KeyCellId{s.column, s.row});
}

// ReplayStep with the key's run handler bound when the program was decoded:
// with no prefix, with one that SetPrefix only stores, and with any other.
void ReplayBoundKey(MachineState& m, const DecodedStep& s) {
  s.key(m);
}

void ReplayBoundKeyWithPrefix(MachineState& m, const DecodedStep& s) {
  m.Mode.PrefixState = s.prefix;
  s.key(m);
}

void ReplayBoundKeyWithExponentPrefix(MachineState& m, const DecodedStep& s) {
  SetPrefix(m, s.prefix);
  s.key(m);
}

StepHandler BoundReplay(int prefix) {
  if (prefix == kNoPrefix) return ReplayBoundKey;
  if (prefix == kPrefixExponent) return ReplayBoundKeyWithExponentPrefix;
  return ReplayBoundKeyWithPrefix;
}

// Every handler below leaves the machine as ReplayStep would for its step:
// the keys' handlers it stands for, with what they look up done once when
// the program was decoded. The differential test of decoded steps holds
// each one to that.

// A digit or point keyed with nothing pending (a prefix left by an earlier
// step, say EEX, makes the key do something else: it is replayed then).
void DigitStep(MachineState& m, const DecodedStep& s) {
  if (m.Mode.PrefixState != kNoPrefix) return ReplayStep(m, s);
  EnterDigit(m, s.operand);
}

void PointStep(MachineState& m, const DecodedStep& s) {
  if (m.Mode.PrefixState != kNoPrefix) return ReplayStep(m, s);
  EnterDecimalPoint(m);
}

// What the key handlers do for an operand before they act on it: the prefix
// is pending, the entry ends, the dot the digit took is used up. An operand
// prefix is neither 0 nor EEX's, the two that SetPrefix treats apart.
void TakeOperand(MachineState& m, const DecodedStep& s) {
  m.Mode.PrefixState = s.prefix;
  TerminateEntry(m);
  m.Work.DotFlag = 0;
}

// SetPrefix(m, kNoPrefix) after TerminateEntry, which ended any exponent.
void ClearPrefix(MachineState& m) {
  m.Mode.PrefixState = kNoPrefix;
}

void LabelStep(MachineState& m, const DecodedStep& s) {
  TakeOperand(m, s);
  ShowXAndFinish(m, kLiftUnchanged);
}

void GoToStep(MachineState& m, const DecodedStep& s) {
  TakeOperand(m, s);
  ClearPrefix(m);
  GoToLine(m, s.target);
  m.Work.JumpTarget = s.target;
  ShowXAndFinish(m, kLiftEnable);
}

// Only while running: from the keyboard a GSB starts a run instead.
void GoSubStep(MachineState& m, const DecodedStep& s) {
  if (!m.Work.ProgramRunning) return ReplayStep(m, s);
  TakeOperand(m, s);
  ClearPrefix(m);
  if (!PushReturn(m, LineAfter(m, m.Mode.CurrentLine))) return;
  GoToLine(m, s.target);
  m.Work.JumpTarget = s.target;
}

// STO, RCL and x>< for the prefixes not bound more closely below (the
// user-mode ones, STO and RCL with f).
void RegisterStep(MachineState& m, const DecodedStep& s) {
  TakeOperand(m, s);
  const int reg = s.operand;
  if (s.prefix == kPrefixExchange) {
    g_register_keys.exchange(m, reg);
  } else if (IsStoreState(s.prefix)) {
    g_register_keys.store(m, reg);
  } else {
    g_register_keys.recall(m, reg);
  }
}

void LoopStep(MachineState& m, const DecodedStep& s) {
  TakeOperand(m, s);
  LoopOnRegister(m, s.operand, s.prefix == kPrefixIsg);
}

// STO n: X's number (or descriptor) goes in, X stays.
void StoreStep(MachineState& m, const DecodedStep& s) {
  TakeOperand(m, s);
  Value& r = m.Registers[s.operand];
  r.re = m.X.re;
  r.im = 0.0;
  r.tag = m.X.tag;
  ShowXAndFinish(m, kLiftEnable);
}

// STO + - x / n: the register takes R op X; a failure leaves it as it was.
template <MathResult (*kOperation)(Value, Value)>
void StoreArithmeticStep(MachineState& m, const DecodedStep& s) {
  TakeOperand(m, s);
  Value& r = m.Registers[s.operand];
  if (IsDescriptor(m.X) || IsDescriptor(r)) return ShowError(m, kErrorDescriptor);
  const MathResult result = kOperation(r, m.X);
  if (result.status != kStatusOk) return ShowError(m, result.status);
  NoteOverflow(m, result.overflow);
  r = result.x;
  ShowXAndFinish(m, kLiftEnable);
}

// RCL n: the stack lifts and X takes the register's number or descriptor.
void RecallStep(MachineState& m, const DecodedStep& s) {
  TakeOperand(m, s);
  const Value r = m.Registers[s.operand];
  LiftStack(m);
  m.X.re = r.re;
  m.X.tag = r.tag;
  m.Mode.EntryState = kComputed;
  ShowXAndFinish(m, kLiftEnable);
}

// RCL + - x / n: X takes X op R, with no lift.
template <MathResult (*kOperation)(Value, Value)>
void RecallArithmeticStep(MachineState& m, const DecodedStep& s) {
  TakeOperand(m, s);
  const Value& r = m.Registers[s.operand];
  if (IsDescriptor(m.X) || IsDescriptor(r)) return ShowError(m, kErrorDescriptor);
  const MathResult result = kOperation(m.X, r);
  if (result.status != kStatusOk) return ShowError(m, result.status);
  NoteOverflow(m, result.overflow);
  m.X.re = result.x.re;
  m.X.tag = result.x.tag;
  m.Mode.EntryState = kComputed;
  ShowXAndFinish(m, kLiftEnable);
}

// The register operations in the order of their prefixes: + - x /.
constexpr StepHandler kStoreArithmetic[] = {
    StoreArithmeticStep<RealSum>, StoreArithmeticStep<RealDifference>,
    StoreArithmeticStep<RealProduct>, StoreArithmeticStep<RealQuotient>};
constexpr StepHandler kRecallArithmetic[] = {
    RecallArithmeticStep<RealSum>, RecallArithmeticStep<RealDifference>,
    RecallArithmeticStep<RealProduct>, RecallArithmeticStep<RealQuotient>};
static_assert(kPrefixStoDivide - kPrefixStoAdd + 1 == std::size(kStoreArithmetic));
static_assert(kPrefixRclDivide - kPrefixRclAdd + 1 == std::size(kRecallArithmetic));

StepHandler RegisterHandler(int prefix) {
  if (IsStoArithmetic(prefix)) return kStoreArithmetic[prefix - kPrefixStoAdd];
  if (IsRclArithmetic(prefix)) return kRecallArithmetic[prefix - kPrefixRclAdd];
  switch (prefix) {
    case kPrefixSto:
      return StoreStep;
    case kPrefixRcl:
      return RecallStep;
    case kPrefixDse:
    case kPrefixIsg:
      return LoopStep;
    default:
      return RegisterStep;
  }
}

// TEST n: the digit key under the TEST prefix.
void TestStep(MachineState& m, const DecodedStep& s) {
  TakeOperand(m, s);
  TestKey(m, s.operand);
}

// x<=y (g /), x=0 (g x) and RTN (g GSB): the keys' g functions.
void TestXLessOrEqualYStep(MachineState& m, const DecodedStep&) {
  SetPrefix(m, kPrefixG);
  TestXLessOrEqualY(m);
}

void TestXIsZeroStep(MachineState& m, const DecodedStep&) {
  SetPrefix(m, kPrefixG);
  TestXIsZero(m);
}

void ReturnStep(MachineState& m, const DecodedStep&) {
  SetPrefix(m, kPrefixG);
  ReturnFromSubroutine(m);
}

constexpr KeyCellId kGsbCell = CellOf(Key::Gsb);

// + - x / with nothing pending and two numbers outside complex mode, as the
// key's ArithmeticKey does it; anything else (a matrix descriptor, complex
// mode, a prefix left by an earlier step) goes to the key itself.
template <MathResult (*kOperation)(Value, Value)>
void ArithmeticStep(MachineState& m, const DecodedStep& s) {
  if (m.Mode.PrefixState != kNoPrefix || FlagSet(m, kFlagComplex) || IsDescriptor(m.Y) ||
      (m.Mode.EntryState != kKeying && IsDescriptor(m.X))) {
    return s.key(m);
  }
  TerminateEntry(m);
  const MathResult r = kOperation(m.Y, m.X);
  if (r.status != kStatusOk) return ShowError(m, r.status);
  NoteOverflow(m, r.overflow);
  DropStack(m, true);
  m.X = r.x;
  ShowXAndFinish(m, kLiftEnable);
}

// The arithmetic keys with no prefix; null for any other step.
StepHandler ArithmeticHandler(const DecodedStep& s) {
  if (s.prefix != kNoPrefix || s.key == nullptr) return nullptr;
  const KeyCellId cell{s.column, s.row};
  if (cell == kAddCell) return ArithmeticStep<RealSum>;
  if (cell == kSubtractCell) return ArithmeticStep<RealDifference>;
  if (cell == kMultiplyCell) return ArithmeticStep<RealProduct>;
  if (cell == kDivideCell) return ArithmeticStep<RealQuotient>;
  return nullptr;
}

// A step the decoding gave no action: the g functions bound here, or the
// keys replayed.
StepHandler ReplayedStepHandler(const DecodedStep& s) {
  if (s.prefix != kPrefixG) return ReplayStep;
  const KeyCellId cell{s.column, s.row};
  if (cell == kDivideCell) return TestXLessOrEqualYStep;
  if (cell == kMultiplyCell) return TestXIsZeroStep;
  if (cell == kGsbCell) return ReturnStep;
  return ReplayStep;
}

// SST in a program: see StepAction::kNothing. The run's loop does not even
// call it; it is here so that every step has a handler.
void NothingStep(MachineState&, const DecodedStep&) {}

// Chosen once for every step, when the program is decoded.
StepHandler HandlerOf(const DecodedStep& s) {
  switch (s.action) {
    case StepAction::kDigit:
      return DigitStep;
    case StepAction::kPoint:
      return PointStep;
    case StepAction::kLabel:
      return LabelStep;
    case StepAction::kGoTo:
      // A missing label: the keys show the error.
      return s.target < 0 ? ReplayStep : GoToStep;
    case StepAction::kGoSub:
      return s.target < 0 ? ReplayStep : GoSubStep;
    case StepAction::kRegister:
      return RegisterHandler(s.prefix);
    case StepAction::kTest:
      return TestStep;
    case StepAction::kNothing:
      return NothingStep;
    case StepAction::kReplay:
      break;
  }
  return ReplayedStepHandler(s);
}

void BindStep(DecodedStep& s) {
  s.handler = HandlerOf(s);
  if (s.handler == ReplayStep && g_step_key != nullptr) {
    s.key = g_step_key(KeyCellId{s.column, s.row});
    if (s.key != nullptr) s.handler = BoundReplay(s.prefix);
    if (const StepHandler arithmetic = ArithmeticHandler(s)) s.handler = arithmetic;
  }
}

[[maybe_unused]] const bool kStepsBound = (SetStepBinder(BindStep), true);

// Whether the number `s` begins can go into the entry whole: no number
// being keyed, nothing pending, room for all its steps.
const LiteralEntry* WholeLiteral(MachineState& m, const DecodedStep& s, std::int64_t room) {
  if (s.literal < 0 || room < 1 || m.Work.ReplayKeys) return nullptr;
  const WorkingState& w = m.Work;
  if (m.Mode.PrefixState != kNoPrefix || w.StartNewNumber != 1 || w.DigitCount != 0 ||
      w.ExponentEntry != 0) {
    return nullptr;
  }
  // The step was just read from the decoded steps: they are up to date.
  const LiteralEntry& e = m.Program.index.literals[static_cast<std::size_t>(s.literal)];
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
  if (!DisplayHiddenWhileRunning(m)) FormatEntry(m, e.shownDecimals);
  m.Work.CurrentCell = KeyCellId{e.lastColumn, e.lastRow};
  m.Work.DotFlag = 0;
  m.Work.JumpTarget = -1;
  // LineAfter `steps` times: lines 000 to StepCount form one ring.
  m.Mode.CurrentLine = (m.Mode.CurrentLine + e.steps) % (m.Mode.StepCount + 1);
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

// ExecuteSteps, inline in the run's own loop.
[[gnu::always_inline]] inline int StepsAtPointer(MachineState& m, std::int64_t room) {
  const int line = m.Mode.CurrentLine;
  if (line <= 0 || line > m.Mode.StepCount || m.Mode.EntryState == kMessageShown) return 0;
  // No step changes the program while it runs (only program mode does), so
  // the decoded step stays where it is.
  const DecodedStep* current = DecodedStepIfCurrent(m.Program, line);
  if (current == nullptr) current = StepToRun(m);
  const DecodedStep& s = *current;
  m.Work.DotFlag = s.dot;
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
  } else if (m.Work.ReplayKeys || s.handler == nullptr) {
    ReplayStep(m, s);
  } else {
    s.handler(m, s);
  }
  if (m.Mode.EntryState == kMessageShown) return 0;
  // AdvanceAfterStep
  if (m.Work.JumpTarget == -1) {
    m.Mode.CurrentLine = m.Mode.CurrentLine >= m.Mode.StepCount ? 0 : m.Mode.CurrentLine + 1;
  }
  return 1;
}

// The steps of a program, one after the other, until the run stops or the
// slice is spent.
bool RunSteps(MachineState& m, const SliceLimit& limit, std::int64_t& runSteps) {
  for (std::int64_t done = 0; m.Work.ProgramRunning; ++done) {
    if (SliceSpent(m, limit, done)) return true;
    if (OverBudget(m, runSteps)) break;
    const int steps = StepsAtPointer(m, StepRoom(m, limit, done, runSteps));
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

void SetStepKeyLookup(StepKeyLookup lookup) {
  g_step_key = lookup;
}

bool ExecuteStep(MachineState& m) {
  return StepsAtPointer(m, 1) > 0;
}

int ExecuteSteps(MachineState& m, std::int64_t room) {
  return StepsAtPointer(m, room);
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

bool SliceDeadlinePassed(MachineState& m, const SliceLimit& limit) {
  return m.platform->NowMilliseconds() >= limit.deadlineMilliseconds;
}

void StopAtTheEndOfTheBudget(MachineState& m) {
  m.Work.ProgramRunning = false;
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
