#pragma once

// Program memory: its steps, inserting and deleting them, the pointer's moves, the label
// searches of GTO and GSB, and the steps' part of the state file.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/step_code.h"

namespace quillix {

struct MachineState;
class ByteReader;
class ByteWriter;

inline constexpr int kMaxSteps = 999;

// The keystroke program below the fixed line 000. Line k (1..StepCount) is
// steps[k - 1]; the line count and the pointer are words of the mode block.
// The room for every step is taken once, so keying a step never allocates.
struct ProgramMemory {
  std::vector<std::int32_t> steps;
  // Set by every insertion, deletion and clearing: a suspended SOLVE or
  // integration must not resume into a program that changed under it.
  bool ProgramEdited = false;

  // What a run looks up on every step, derived from `steps` on first use
  // after StepsChanged: the decoded steps, and every code with its lines in
  // (code, line) order for the searches of GTO and GSB.
  struct Index {
    bool stale = true;
    std::vector<DecodedStep> decoded;
    std::vector<std::pair<std::int32_t, int>> lines;
    std::vector<LiteralEntry> literals;
  };
  mutable Index index;
};

// Every change to `steps` calls it.
void StepsChanged(const ProgramMemory& program);

void InitProgramMemory(MachineState& m);
void ClearProgramMemory(MachineState& m);

// Records a step after the current line, with the pending DotFlag, and makes
// it current. The caller has already advanced CurrentLine; with 999 steps the
// advance is taken back and "ERROR 4" shown. Returns whether it was stored.
bool InsertStep(MachineState& m, int prefix, int column, int row, int shift);
// Line 000 cannot be deleted; otherwise the line above becomes current.
void DeleteCurrentStep(MachineState& m);

// Pointer moves that wrap through line 000. Each returns the new current
// step, decoded, and copies its dot into DotFlag.
DecodedStep StepForward(MachineState& m);
DecodedStep StepBackward(MachineState& m);
DecodedStep ReadCurrentStep(MachineState& m);
// The step at the pointer as a run takes it, its dot copied into DotFlag;
// null at line 000 or past the end. Valid until the program changes.
const DecodedStep* StepToRun(MachineState& m);
// The decoded step of `line` (1..StepCount) when the decoded steps are up
// to date, for the run's loop to read without a call; null when they must
// be decoded again first (StepToRun does that).
inline const DecodedStep* DecodedStepIfCurrent(const ProgramMemory& program, int line) {
  const ProgramMemory::Index& index = program.index;
  if (index.stale || index.lines.size() != program.steps.size()) return nullptr;
  return &index.decoded[static_cast<std::size_t>(line - 1)];
}
// The number a decoded step starts (its `literal` is not -1).
const LiteralEntry& LiteralOf(const MachineState& m, const DecodedStep& s);
// The code at the pointer; line 000 reads as 0.
std::int32_t CurrentStepCode(const MachineState& m);

// The line below `line`: 000 after the last one.
int LineAfter(const MachineState& m, int line);
// Moves the program pointer; callers check 0 <= line <= StepCount first.
void GoToLine(MachineState& m, int line);
// The line of the first step equal to `code`, searching downward from the
// line after the pointer through line 000 and examining the pointer's own
// line last; -1 when there is none.
int FindStepLine(const MachineState& m, std::int32_t code);
// FindStepLine, and on success the pointer and JumpTarget go to that line.
bool FindStep(MachineState& m, std::int32_t code);
// After a step that did not branch (JumpTarget -1): the next line, or 000
// after the last.
void AdvanceAfterStep(MachineState& m);

// Moves the pointer one line on, wrapping from the last line to 000. A step
// that skips the next line calls it; the run's own advance after the step
// then makes it two lines, while from the keyboard it is the one line.
void SkipLine(MachineState& m);
// Appends a step read from the state file.
void AppendStep(MachineState& m, std::int32_t code);

// The codes of lines 001 to the last, in order, for the state file.
void SaveSteps(const ProgramMemory& program, ByteWriter& out);
// Appends `count` codes read from `in` to a program memory that starts empty;
// false when the bytes run out first.
bool LoadSteps(ProgramMemory& program, int count, ByteReader& in);

}  // namespace quillix
