#include "core/program_memory.h"

#include <algorithm>

#include "base/byte_stream.h"
#include "base/status.h"
#include "core/messages.h"
#include "core/state.h"

namespace quillix {
namespace {

void SetStepCount(MachineState& m) {
  m.Mode.StepCount = static_cast<std::int32_t>(m.Program.steps.size());
}

using LineIndex = std::vector<std::pair<std::int32_t, int>>;

// The first line after `pointer` that holds `code`, wrapping through 000
// and examining the pointer's own line last; -1 when there is none. Line 000
// holds no step, so only lines 1..count are visited.
int FindLineIn(const LineIndex& lines, int count, std::int32_t code, int pointer) {
  if (count == 0) return -1;
  const auto first = std::lower_bound(lines.begin(), lines.end(), std::pair{code, 0});
  if (first == lines.end() || first->first != code) return -1;
  const auto below = std::upper_bound(first, lines.end(), std::pair{code, pointer % count});
  return below != lines.end() && below->first == code ? below->second : first->second;
}

// A GTO or GSB runs from its own line, so where it goes is fixed as long as
// the program is.
void ResolveTargets(ProgramMemory::Index& index) {
  const int count = static_cast<int>(index.decoded.size());
  for (int line = 1; line <= count; ++line) {
    DecodedStep& s = index.decoded[line - 1];
    if (s.action == StepAction::kGoTo || s.action == StepAction::kGoSub) {
      s.target = FindLineIn(index.lines, count, s.label, line);
    }
  }
}

bool KeysANumber(const DecodedStep& s) {
  return s.action == StepAction::kDigit || s.action == StepAction::kPoint;
}

// Every digit or point may begin a number (a branch may land on it), so each
// one gets its literal, up to the last of the run: one digit alone too.
void FindLiterals(ProgramMemory::Index& index) {
  std::vector<DecodedStep>& decoded = index.decoded;
  const int count = static_cast<int>(decoded.size());
  int runEnd = count;
  for (int i = count - 1; i >= 0; --i) {
    if (!KeysANumber(decoded[i])) {
      runEnd = i;
      continue;
    }
    decoded[i].literal = static_cast<int>(index.literals.size());
    index.literals.push_back(KeyedLiteral(&decoded[i], runEnd - i));
  }
}

constinit StepBinder g_bind_step = nullptr;

// Each step's handler, once its target and literal are known.
void BindHandlers(ProgramMemory::Index& index) {
  if (g_bind_step == nullptr) return;
  for (DecodedStep& s : index.decoded) g_bind_step(s);
}

// Out of the way of the check that runs before every step.
[[gnu::noinline]] void RebuildIndex(const ProgramMemory& program) {
  ProgramMemory::Index& index = program.index;
  index.decoded.clear();
  index.lines.clear();
  index.literals.clear();
  int line = 0;
  for (const std::int32_t code : program.steps) {
    index.decoded.push_back(DecodeForRun(code));
    index.lines.emplace_back(code, ++line);
  }
  std::sort(index.lines.begin(), index.lines.end());
  ResolveTargets(index);
  FindLiterals(index);
  BindHandlers(index);
  index.stale = false;
}

const ProgramMemory::Index& IndexOf(const ProgramMemory& program) {
  const ProgramMemory::Index& index = program.index;
  // Both vectors hold one entry per line; comparing the line lists' sizes
  // costs no division.
  if (index.stale || index.lines.size() != program.steps.size()) RebuildIndex(program);
  return index;
}

DecodedStep DecodeCurrent(MachineState& m) {
  const int line = m.Mode.CurrentLine;
  const std::vector<DecodedStep>& decoded = IndexOf(m.Program).decoded;
  // A return line saved before steps were deleted may lie past the end.
  const DecodedStep s =
      line > 0 && line <= static_cast<int>(decoded.size()) ? decoded[line - 1] : DecodedStep{};
  m.Work.DotFlag = s.dot;
  return s;
}

}  // namespace

void SetStepBinder(StepBinder binder) {
  g_bind_step = binder;
}

void StepsChanged(const ProgramMemory& program) {
  program.index.stale = true;
}

void InitProgramMemory(MachineState& m) {
  m.Program.steps.reserve(kMaxSteps);
  m.Program.index.decoded.reserve(kMaxSteps);
  m.Program.index.lines.reserve(kMaxSteps);
  m.Program.index.literals.reserve(kMaxSteps);
  ClearProgramMemory(m);
}

void ClearProgramMemory(MachineState& m) {
  m.Program.steps.clear();
  StepsChanged(m.Program);
  m.Mode.StepCount = 0;
  m.Mode.CurrentLine = 0;
  m.Program.ProgramEdited = true;
}

bool InsertStep(MachineState& m, int prefix, int column, int row, int shift) {
  if (m.Mode.StepCount >= kMaxSteps) {
    m.Mode.CurrentLine -= 1;
    ShowError(m, kErrorLabel);
    return false;
  }
  const std::int32_t code = EncodeStep(prefix, column, row, shift, m.Work.DotFlag);
  // CurrentLine already names the new step's line.
  m.Program.steps.insert(m.Program.steps.begin() + (m.Mode.CurrentLine - 1), code);
  StepsChanged(m.Program);
  SetStepCount(m);
  m.Work.DotFlag = 0;
  m.Program.ProgramEdited = true;
  return true;
}

void DeleteCurrentStep(MachineState& m) {
  const int line = m.Mode.CurrentLine;
  if (line == 0) return;
  m.Program.steps.erase(m.Program.steps.begin() + (line - 1));
  StepsChanged(m.Program);
  SetStepCount(m);
  m.Mode.CurrentLine = line - 1;
  m.Program.ProgramEdited = true;
}

DecodedStep StepForward(MachineState& m) {
  m.Mode.CurrentLine = LineAfter(m, m.Mode.CurrentLine);
  return DecodeCurrent(m);
}

DecodedStep StepBackward(MachineState& m) {
  m.Mode.CurrentLine = m.Mode.CurrentLine <= 0 ? m.Mode.StepCount : m.Mode.CurrentLine - 1;
  return DecodeCurrent(m);
}

DecodedStep ReadCurrentStep(MachineState& m) {
  return DecodeCurrent(m);
}

const LiteralEntry& LiteralOf(const MachineState& m, const DecodedStep& s) {
  return IndexOf(m.Program).literals[s.literal];
}

const DecodedStep* StepToRun(MachineState& m) {
  const int line = m.Mode.CurrentLine;
  const std::vector<DecodedStep>& decoded = IndexOf(m.Program).decoded;
  if (line <= 0 || line > static_cast<int>(decoded.size())) return nullptr;
  const DecodedStep& s = decoded[line - 1];
  m.Work.DotFlag = s.dot;
  return &s;
}

std::int32_t CurrentStepCode(const MachineState& m) {
  const int line = m.Mode.CurrentLine;
  // A return line saved before steps were deleted may lie past the end.
  if (line <= 0 || line > static_cast<int>(m.Program.steps.size())) return 0;
  return m.Program.steps[line - 1];
}

int LineAfter(const MachineState& m, int line) {
  return line >= m.Mode.StepCount ? 0 : line + 1;
}

void GoToLine(MachineState& m, int line) {
  m.Mode.CurrentLine = line;
}

void SkipLine(MachineState& m) {
  GoToLine(m, LineAfter(m, m.Mode.CurrentLine));
}

int FindStepLine(const MachineState& m, std::int32_t code) {
  return FindLineIn(IndexOf(m.Program).lines, m.Mode.StepCount, code, m.Mode.CurrentLine);
}

bool FindStep(MachineState& m, std::int32_t code) {
  const int line = FindStepLine(m, code);
  if (line < 0) return false;
  GoToLine(m, line);
  m.Work.JumpTarget = line;
  return true;
}

void AdvanceAfterStep(MachineState& m) {
  if (m.Work.JumpTarget != -1) return;
  m.Mode.CurrentLine = LineAfter(m, m.Mode.CurrentLine);
}

void AppendStep(MachineState& m, std::int32_t code) {
  m.Program.steps.push_back(code);
  StepsChanged(m.Program);
  SetStepCount(m);
}

void SaveSteps(const ProgramMemory& program, ByteWriter& out) {
  for (const std::int32_t code : program.steps) out.Field(code);
}

bool LoadSteps(ProgramMemory& program, int count, ByteReader& in) {
  for (int line = 1; line <= count; ++line) {
    std::int32_t code = 0;
    in.Field(code);
    if (in.Failed()) return false;
    program.steps.push_back(code);
    StepsChanged(program);
  }
  return true;
}

}  // namespace quillix
