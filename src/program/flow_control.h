#pragma once

// The steps that steer a program: the tests, ISG and DSE, GTO, GSB and RTN with the return
// stack.

namespace quillix {

struct MachineState;

// The program pointer after a test: the next line when the condition holds,
// else the one after it (the next step is skipped). X is shown when no
// program runs.
void ConditionalStep(MachineState& m, bool holds);

void TestXLessOrEqualY(MachineState& m);  // x≤y
void TestXIsZero(MachineState& m);        // x=0
void TestKey(MachineState& m, int n);     // TEST 0-9
void FlagTestKey(MachineState& m, int flag);
void FlagTestIndexed(MachineState& m);  // F? I

// ISG and DSE on a real number: the new value and whether the next step is
// skipped. The control number is nnnnn.xxxyy: count, test value, step.
struct LoopControl {
  double value;
  bool skip;
  bool overflow = false;
};
LoopControl IncrementOrDecrement(double v, bool increment);
// ISG or DSE on register `reg` (0-66).
void LoopOnRegister(MachineState& m, int reg, bool increment);
// ISG or DSE on the element of matrix `letter` that R0 and R1 index.
void LoopOnElement(MachineState& m, int letter, bool increment);

// Label branches: GTO moves (and a run goes on there), GSB calls from a
// running program or starts a subroutine run from the keyboard.
void GoToLabel(MachineState& m, int code);
void GoSubLabel(MachineState& m, int code);
// GTO I, GSB I: RI names a label, or a line when it is negative.
void GoToIndexed(MachineState& m, bool subroutine);
// Pushes a return line; "ERROR 5" when seven are pending already.
bool PushReturn(MachineState& m, int line);
// RTN: back to the line of the last pending call, or to 000.
void ReturnFromSubroutine(MachineState& m);

}  // namespace quillix
