#pragma once

// A copy of everything a key press can change in the machine (the saved state, the number being
// keyed, the display, the prefix, the random generator), to give a press back and to tell
// whether a press changed anything. The locks, the run flags of a worker and the key held are
// not part of it.

#include <array>
#include <cstdint>
#include <vector>

#include "core/state.h"

namespace quillix {

// The working variables a key press reads and writes, without the thread
// flags a running worker owns.
struct WorkingCopy {
  int StackLift = 0;
  int ClearImagOnEntry = 0;
  int StartNewNumber = 0;
  int DigitCount = 0;
  int DecimalCount = -1;
  int ExponentEntry = 0;
  int DotFlag = 0;
  int LineNumberValue = 0;
  int LineDigitCount = 0;
  int JumpTarget = -1;
  bool MantissaPeekArmed = false;
  bool HoldExpired = false;
  bool ProgramMode = false;
  bool SingleStepShown = false;
  bool StepFromTop = false;
  bool LinePreviewShown = false;
  bool SolveActive = false;
  bool IntegrateActive = false;
  bool operator==(const WorkingCopy&) const = default;
};

struct MachineSnapshot {
  ModeBlock Mode;
  std::array<Value, 5> Stack;  // T, Z, Y, X, LAST X
  std::array<Value, kRegisterCount> Registers;
  std::array<MatrixBlock, kMatrixCount> Matrices;
  std::vector<std::int32_t> Steps;
  bool ProgramEdited = false;
  EvaluationWork Evaluation;
  WorkingCopy Work;
  KeyCellId CurrentCell;
  RandomGenerator RandomState;
  Value RandomRecall;
  DisplayState Display;
  DisplayState SavedDisplay;
};

MachineSnapshot TakeSnapshot(const MachineState& m);
// The machine as it was when the snapshot was taken. The layout shown, the
// screen and the key held stay as they are.
void RestoreSnapshot(MachineState& m, const MachineSnapshot& s);
// Whether the machine is as the snapshot has it in everything a person
// could see or use next (the key last pressed aside).
bool SnapshotMatches(const MachineSnapshot& s, const MachineState& m);

}  // namespace quillix
