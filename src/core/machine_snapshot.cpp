/*
 * Copies the machine's state into a MachineSnapshot, writes such a copy back, and compares one
 * with the live machine. The working variables pass through a WorkingCopy, which CopyOfWork fills
 * for both taking and comparing and RestoreWork writes back. The program's steps are copied
 * without their derived index, which is marked stale when a restore changes them.
 */
#include "core/machine_snapshot.h"

#include <algorithm>
#include <cstring>

namespace quillix {
namespace {

// The records compared here are plain numbers without padding (their sizes
// are pinned where they are declared), so their bytes are their values.
template <typename T>
bool SameBytes(const T& a, const T& b) {
  // Stricter than == for floating-point fields: 0.0 and -0.0 differ, while a NaN matches the same
  // NaN bits.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Goes field by field because a string object's bytes can hold an address instead of its
// characters.
bool SameDisplay(const DisplayState& a, const DisplayState& b) {
  return a.Text == b.Text && a.ExponentText == b.ExponentText && a.EntryText == b.EntryText &&
         a.MantissaNegative == b.MantissaNegative && a.ExponentNegative == b.ExponentNegative;
}

// A field added to WorkingCopy needs a line here and in RestoreWork. Without one here it keeps its
// default on both sides of a comparison, so a change in it goes unnoticed.
WorkingCopy CopyOfWork(const WorkingState& w) {
  WorkingCopy c;
  c.StackLift = w.StackLift;
  c.ClearImagOnEntry = w.ClearImagOnEntry;
  c.StartNewNumber = w.StartNewNumber;
  c.DigitCount = w.DigitCount;
  c.DecimalCount = w.DecimalCount;
  c.ExponentEntry = w.ExponentEntry;
  c.DotFlag = w.DotFlag;
  c.LineNumberValue = w.LineNumberValue;
  c.LineDigitCount = w.LineDigitCount;
  c.JumpTarget = w.JumpTarget;
  c.MantissaPeekArmed = w.MantissaPeekArmed;
  c.HoldExpired = w.HoldExpired;
  c.ProgramMode = w.ProgramMode;
  c.SingleStepShown = w.SingleStepShown;
  c.StepFromTop = w.StepFromTop;
  c.LinePreviewShown = w.LinePreviewShown;
  c.SolveActive = w.SolveActive.load();
  c.IntegrateActive = w.IntegrateActive.load();
  return c;
}

void RestoreWork(WorkingState& w, const WorkingCopy& c) {
  w.StackLift = c.StackLift;
  w.ClearImagOnEntry = c.ClearImagOnEntry;
  w.StartNewNumber = c.StartNewNumber;
  w.DigitCount = c.DigitCount;
  w.DecimalCount = c.DecimalCount;
  w.ExponentEntry = c.ExponentEntry;
  w.DotFlag = c.DotFlag;
  w.LineNumberValue = c.LineNumberValue;
  w.LineDigitCount = c.LineDigitCount;
  w.JumpTarget = c.JumpTarget;
  w.MantissaPeekArmed = c.MantissaPeekArmed;
  w.HoldExpired = c.HoldExpired;
  w.ProgramMode = c.ProgramMode;
  w.SingleStepShown = c.SingleStepShown;
  w.StepFromTop = c.StepFromTop;
  w.LinePreviewShown = c.LinePreviewShown;
  w.SolveActive = c.SolveActive;
  w.IntegrateActive = c.IntegrateActive;
}

}  // namespace

MachineSnapshot TakeSnapshot(const MachineState& m) {
  MachineSnapshot s;
  s.Mode = m.Mode;
  // RestoreSnapshot and SnapshotMatches rely on this order.
  s.Stack = {m.T, m.Z, m.Y, m.X, m.LastX};
  std::copy(std::begin(m.Registers), std::end(m.Registers), s.Registers.begin());
  std::copy(std::begin(m.Matrices), std::end(m.Matrices), s.Matrices.begin());
  s.Steps = m.Program.steps;
  s.ProgramEdited = m.Program.ProgramEdited;
  s.Evaluation = m.Evaluation;
  s.Work = CopyOfWork(m.Work);
  s.CurrentCell = m.Work.CurrentCell;
  s.RandomState = m.Work.RandomState;
  s.RandomRecall = m.Work.RandomRecall;
  s.Display = m.Display;
  s.SavedDisplay = m.SavedDisplay;
  return s;
}

void RestoreSnapshot(MachineState& m, const MachineSnapshot& s) {
  m.Mode = s.Mode;
  m.T = s.Stack[0];
  m.Z = s.Stack[1];
  m.Y = s.Stack[2];
  m.X = s.Stack[3];
  m.LastX = s.Stack[4];
  std::copy(s.Registers.begin(), s.Registers.end(), std::begin(m.Registers));
  std::copy(s.Matrices.begin(), s.Matrices.end(), std::begin(m.Matrices));
  // An unchanged program keeps its decoded index. A changed one must be marked stale even at equal
  // length, since the index is otherwise rebuilt only when the sizes differ: with one code
  // replaced in ten steps, the old step would still run.
  if (m.Program.steps != s.Steps) {
    m.Program.steps = s.Steps;
    StepsChanged(m.Program);
  }
  m.Program.ProgramEdited = s.ProgramEdited;
  m.Evaluation = s.Evaluation;
  RestoreWork(m.Work, s.Work);
  m.Work.CurrentCell = s.CurrentCell;
  m.Work.RandomState = s.RandomState;
  m.Work.RandomRecall = s.RandomRecall;
  m.Display = s.Display;
  m.SavedDisplay = s.SavedDisplay;
}

// CurrentCell, ProgramEdited, Evaluation and SavedDisplay are restored but not compared, so a
// difference in those alone still counts as a match.
bool SnapshotMatches(const MachineSnapshot& s, const MachineState& m) {
  if (!SameBytes(s.Mode, m.Mode)) return false;
  const Value stack[] = {m.T, m.Z, m.Y, m.X, m.LastX};
  for (std::size_t i = 0; i < s.Stack.size(); ++i) {
    if (!SameBytes(s.Stack[i], stack[i])) return false;
  }
  for (int i = 0; i < kRegisterCount; ++i) {
    if (!SameBytes(s.Registers[i], m.Registers[i])) return false;
  }
  for (int i = 0; i < kMatrixCount; ++i) {
    if (!SameBytes(s.Matrices[i], m.Matrices[i])) return false;
  }
  return s.Steps == m.Program.steps && s.Work == CopyOfWork(m.Work) &&
         SameBytes(s.RandomState, m.Work.RandomState) &&
         SameBytes(s.RandomRecall, m.Work.RandomRecall) && SameDisplay(s.Display, m.Display);
}

}  // namespace quillix
