/*
 * Moves the program pointer for tests, counted loops, branches and returns. Tests and loops come
 * down to one bool, which ConditionalStep turns into the next line or the one after it. GTO and
 * GSB share Branch, which takes the search as a function pointer, so label and line targets follow
 * one path. JumpTo sets the pointer and Work.JumpTarget together; the return stack in Mode grows
 * through PushReturn and shrinks through DropReturn.
 */
#include "program/flow_control.h"

#include <cmath>

#include "base/rounding.h"
#include "base/status.h"
#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "core/step_code.h"
#include "matrix/element_access.h"
#include "program/execution.h"

namespace quillix {
namespace {

bool BothDescriptors(const Value& a, const Value& b) {
  return IsDescriptor(a) && IsDescriptor(b);
}

// A descriptor never equals a number, whatever their stored values. For two numbers the imaginary
// parts count only in complex mode, so 2+3i equals 2+4i while kFlagComplex is clear.
bool XEqualsY(const MachineState& m) {
  if (IsDescriptor(m.X) != IsDescriptor(m.Y)) return false;
  if (BothDescriptors(m.X, m.Y)) return m.X.re == m.Y.re;
  if (FlagSet(m, kFlagComplex)) return m.X.re == m.Y.re && m.X.im == m.Y.im;
  return m.X.re == m.Y.re;
}

bool XNotZero(const MachineState& m) {
  // Settled before the numeric checks, because a descriptor whose re is 0 still counts as not
  // zero.
  if (IsDescriptor(m.X)) return true;
  if (FlagSet(m, kFlagComplex)) return m.X.re != 0.0 || m.X.im != 0.0;
  return m.X.re != 0.0;
}

// Only tests 0, 5 and 6 look at imaginary parts or descriptors; the others order by the real parts
// alone, in complex mode too.
bool TestHolds(const MachineState& m, int n) {
  const double x = m.X.re;
  const double y = m.Y.re;
  switch (n) {
    case 0:
      return XNotZero(m);
    case 1:
      return x > 0;
    case 2:
      return x < 0;
    case 3:
      return x >= 0;
    case 4:
      return x <= 0;
    case 5:
      return XEqualsY(m);
    case 6:
      return !XEqualsY(m);
    case 7:
      return x > y;
    case 8:
      return x < y;
    default:
      return x >= y;
  }
}

// Lowers the depth only. The line stays in its slot, where ReturnFromSubroutine reads it right
// after the drop. The depth must be above zero on entry.
void DropReturn(MachineState& m) {
  m.Mode.ReturnStackDepth -= 1;
}

// Moves to `line` as a branch: a run goes on there, the keyboard only moves.
void JumpTo(MachineState& m, int line) {
  GoToLine(m, line);
  m.Work.JumpTarget = line;
}

// GSB from a running program: the line after the GSB is pushed first and
// taken back when the target is missing.
void CallFromProgram(MachineState& m, bool (*findTarget)(MachineState&, int), int target) {
  // The return line is worked out before the search, since FindLine moves the pointer. On a full
  // stack PushReturn has already shown the error.
  if (!PushReturn(m, LineAfter(m, m.Mode.CurrentLine))) return;
  if (!findTarget(m, target)) {
    DropReturn(m);
    ShowError(m, kErrorLabel);
  }
}

bool FindLabel(MachineState& m, int code) {
  return FindStep(m, code);
}

bool FindLine(MachineState& m, int line) {
  if (line < 0 || line > m.Mode.StepCount) return false;
  JumpTo(m, line);
  return true;
}

// The label or line GTO I and GSB I go to. A label code, or -1 with the line
// in `line` (-1 as well when RI names nothing).
int IndexedTarget(const MachineState& m, int& line) {
  const Value& ri = m.Registers[kRegisterI];
  line = -1;
  if (IsDescriptor(ri)) return LetterLabelCode(static_cast<int>(ri.re));
  if (ri.re < 0) {
    const double magnitude = std::floor(std::fabs(ri.re));
    line = magnitude <= kMaxSteps ? static_cast<int>(magnitude) : kMaxSteps + 1;
    return -1;
  }
  const double k = std::floor(ri.re);
  if (k <= 9) return DigitLabelCode(static_cast<int>(k), 0);
  if (k <= 19) return DigitLabelCode(static_cast<int>(k) - 10, 1);
  if (k <= 24) return LetterLabelCode(static_cast<int>(k) - 20);
  return -1;
}

// The prefix is cleared first, so it is gone on the error paths too. From the keyboard a GSB
// pushes nothing here; StartSubroutineRun takes over once findTarget succeeds.
void Branch(MachineState& m, bool subroutine, bool (*findTarget)(MachineState&, int), int target) {
  SetPrefix(m, kNoPrefix);
  if (subroutine && m.Work.ProgramRunning) {
    CallFromProgram(m, findTarget, target);
    return;
  }
  if (!findTarget(m, target)) {
    ShowError(m, kErrorLabel);
    return;
  }
  if (subroutine) {
    StartSubroutineRun(m);
    return;
  }
  ShowXAndFinish(m, kLiftEnable);
}

}  // namespace

void ConditionalStep(MachineState& m, bool holds) {
  int line = LineAfter(m, m.Mode.CurrentLine);
  // The skip is a second LineAfter made before the jump, so JumpTarget receives the final line at
  // once.
  if (!holds) line = LineAfter(m, line);
  JumpTo(m, line);
  ShowXAndFinish(m, kLiftEnable);
}

void TestXLessOrEqualY(MachineState& m) {
  TerminateEntry(m);
  ConditionalStep(m, !(m.X.re > m.Y.re));
}

void TestXIsZero(MachineState& m) {
  TerminateEntry(m);
  bool holds = false;
  if (!IsDescriptor(m.X)) {
    holds = FlagSet(m, kFlagComplex) ? m.X.re == 0.0 && m.X.im == 0.0 : m.X.re == 0.0;
  }
  ConditionalStep(m, holds);
}

void TestKey(MachineState& m, int n) {
  TerminateEntry(m);
  ConditionalStep(m, TestHolds(m, n));
}

void FlagTestKey(MachineState& m, int flag) {
  TerminateEntry(m);
  ConditionalStep(m, FlagSet(m, flag));
}

void FlagTestIndexed(MachineState& m) {
  TerminateEntry(m);
  const Value& ri = m.Registers[kRegisterI];
  if (IsDescriptor(ri)) {
    ShowError(m, kErrorDescriptor);
    return;
  }
  // Sign and fraction are dropped, so -3.7 tests flag 3. The range is checked while the value is
  // still a double, before the cast to int.
  const double flag = std::floor(std::fabs(ri.re));
  if (flag > 9) {
    ShowError(m, kErrorFlag);
    return;
  }
  FlagTestKey(m, static_cast<int>(flag));
}

LoopControl IncrementOrDecrement(double v, bool increment) {
  // A whole count (the common loop) has no test value and steps by one; the
  // general path below gives the same, at several roundings' cost a step.
  constexpr double kTenDigitLimit = 1e10;
  // ISG takes 5 to 6 and skips, as 6 > 0; DSE takes 1 to 0 and skips, as 0 <= 0. A result that
  // reaches the limit, such as 9999999999 + 1, falls through to the general path.
  if (std::fabs(v) < kTenDigitLimit && std::trunc(v) == v) {
    const double whole = increment ? v + 1 : v - 1;
    if (std::fabs(whole) < kTenDigitLimit) {
      return {whole == 0.0 ? 0.0 : whole, increment ? whole > 0 : whole <= 0};
    }
  }
  const double n = IntegerPart(v);
  const int test = static_cast<int>(std::fabs(v * 1000 - n * 1000) + 0.5);
  const int yy = static_cast<int>(std::fabs(v * 100000 - n * 100000) - test * 100 + 0.5);
  const double step = yy == 0 ? 1 : yy;
  const double next = increment ? n + step : n - step;
  const double fraction = std::fabs(FractionalPart(v));
  // The fraction must survive each pass, so it is applied away from zero: a count of -3 with
  // fraction .01 stepped up by one becomes -2.01, not -1.99.
  const double value = next < 0 ? RoundedDifference(next, fraction) : RoundedSum(next, fraction);
  // The clean-up keeps the fraction's digits; a large count leaves room for
  // fewer of them in ten.
  bool overflow = false;
  // ISG skips only past the test value, DSE already on reaching it: with a test value of 10, a new
  // count of 10 goes on under ISG and skips under DSE.
  return {RoundToTenDigits(value, overflow), increment ? next > test : next <= test, overflow};
}

void LoopOnRegister(MachineState& m, int reg, bool increment) {
  TerminateEntry(m);
  SetPrefix(m, kNoPrefix);
  if (reg < 0 || reg >= kRegisterCount) {
    ShowError(m, kErrorIndex);
    return;
  }
  Value& r = m.Registers[reg];
  if (IsDescriptor(r)) {
    ShowError(m, kErrorDescriptor);
    return;
  }
  const LoopControl c = IncrementOrDecrement(r.re, increment);
  r.re = c.value;
  NoteOverflow(m, c.overflow);
  ConditionalStep(m, !c.skip);
}

void LoopOnElement(MachineState& m, int letter, bool increment) {
  TerminateEntry(m);
  SetPrefix(m, kNoPrefix);
  MatrixBlock& b = m.Matrices[letter];
  const double row = std::floor(std::fabs(m.Registers[0].re));
  const double column = std::floor(std::fabs(m.Registers[1].re));
  // The indices are checked as doubles before the casts and before ElementAt. R0 = 2.9 and R1 = -3
  // mean row 2, column 3.
  const StatusCode status = CheckIndices(b, row, column);
  if (status != kStatusOk) {
    ShowError(m, status);
    return;
  }
  double& element = ElementAt(b, static_cast<int>(row), static_cast<int>(column));
  const LoopControl c = IncrementOrDecrement(element, increment);
  element = c.value;
  NoteOverflow(m, c.overflow);
  b.decomposed = 0;
  ConditionalStep(m, !c.skip);
}

bool PushReturn(MachineState& m, int line) {
  if (m.Mode.ReturnStackDepth >= kReturnStackSize) {
    ShowError(m, kErrorReturns);
    return false;
  }
  m.Mode.ReturnStackLines[m.Mode.ReturnStackDepth] = line;
  m.Mode.ReturnStackDepth += 1;
  return true;
}

void GoToLabel(MachineState& m, int code) {
  Branch(m, false, FindLabel, code);
}

void GoSubLabel(MachineState& m, int code) {
  Branch(m, true, FindLabel, code);
}

void GoToIndexed(MachineState& m, bool subroutine) {
  int line = -1;
  const int code = IndexedTarget(m, line);
  // A code of 0 or more is a label; a negative one means that `line` holds the answer.
  if (code >= 0) {
    Branch(m, subroutine, FindLabel, code);
  } else {
    Branch(m, subroutine, FindLine, line);
  }
}

void ReturnFromSubroutine(MachineState& m) {
  SetPrefix(m, kNoPrefix);
  int line = 0;
  if (m.Mode.ReturnStackDepth > 0) {
    // Once dropped, the depth is the index of the newest entry: from depth 2, slot 1 is read. An
    // empty stack leaves line at 0.
    DropReturn(m);
    line = m.Mode.ReturnStackLines[m.Mode.ReturnStackDepth];
  }
  if (line > m.Mode.StepCount) line = 0;  // the caller's lines were deleted since
  TerminateEntry(m);
  JumpTo(m, line);
  ShowXAndFinish(m, kLiftEnable);
}

}  // namespace quillix
