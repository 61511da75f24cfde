#pragma once

// A program step as one 32-bit code and back, and the codes of the labels.

#include <cstdint>
#include <string>

namespace quillix {

struct MachineState;
struct DecodedStep;

// What a run calls for a decoded step, with the step and its bound operands.
// The program layer chooses it when the program is decoded (SetStepBinder).
using StepHandler = void (*)(MachineState&, const DecodedStep&);

// What a running program does with a step. Chosen once when the program
// changes (core/program_memory.cpp), so that a run routes neither the key
// through its prefix nor a branch through a label search; every action
// leaves the machine exactly as replaying the step's keys would.
enum class StepAction : std::uint8_t {
  kReplay,  // the key's handler with the step's prefix pending
  kDigit,   // a digit keyed with no prefix; `operand` is the digit
  kPoint,   // the decimal point keyed with no prefix
  kLabel,   // LBL: X stays shown
  kGoTo,    // GTO to the label on line `target`
  kGoSub,   // GSB to the label on line `target`
  // STO, RCL (with their arithmetic), x>< register, ISG, DSE on register
  // `operand` (0-19: a digit, with its dot)
  kRegister,
  // SST with no prefix or in exponent entry. No key records it, but a state
  // file or a listing may hold it; replayed, it would single-step the line
  // it stands on, itself, without end. It does nothing, and the run goes on.
  kNothing,
  kTest,  // TEST `operand` (0-9)
};

struct DecodedStep {
  int prefix = 0;
  int column = 0;
  int row = 0;
  int shift = 0;
  int dot = 0;
  StepAction action = StepAction::kReplay;
  int operand = 0;
  // The line a GTO or GSB goes to when it runs from its own line; -1 when
  // the label is missing (the replay then shows the error).
  int target = -1;
  // The label a GTO, GSB or LBL names, as the code of its LBL step.
  std::int32_t label = -1;
  // A digit or point, which starts a number of one or more such steps: its
  // entry in the program memory's literals; -1 otherwise.
  int literal = -1;
  // Chosen last, when everything above is known; null until then.
  StepHandler handler = nullptr;
  // The run handler of the step's key, for a handler that replays it.
  void (*key)(MachineState&) = nullptr;
};

// Chooses the handler (and the key it replays) of a decoded step whose
// target and literal are known.
// The program layer installs it before main; the program memory calls it
// for every step it decodes.
using StepBinder = void (*)(DecodedStep&);
void SetStepBinder(StepBinder binder);

// A number a program keys with digit and point steps, from the first of
// them to the last: what the entry holds after them all when the first one
// began a new number. A run that has room for every step keys it at once.
struct LiteralEntry {
  int steps = 0;
  bool startsWithDigit = true;
  std::string text;  // the entry text
  int digitCount = 0;
  int decimalCount = -1;
  int shownDecimals = -1;  // what the last step formatted the entry with
  int lastColumn = 0;      // the last step's key
  int lastRow = 0;
};

// The entry `steps` (digits and points, in order) leave, keyed from a new
// number on.
LiteralEntry KeyedLiteral(const DecodedStep* steps, int count);

// A program step packed as shift x 10000 + row x 1000 + column x 100 +
// prefix + 50 x dot.
std::int32_t EncodeStep(int prefix, int column, int row, int shift, int dot);
DecodedStep DecodeStep(std::int32_t code);
// DecodeStep with the action a run takes for the step; the target of a
// branch is left for the program memory to find.
DecodedStep DecodeForRun(std::int32_t code);

// The step code of LBL n (n = 0-9, with dot for .0-.9) and of LBL A-E.
std::int32_t DigitLabelCode(int digit, int dot);
std::int32_t LetterLabelCode(int letter);

}  // namespace quillix
