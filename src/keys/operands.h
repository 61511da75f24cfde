#pragma once

// The operand keys that complete a pending prefix: the digits, the letters A-E, I and (i).

namespace quillix {

struct MachineState;

// What a digit key does when the pending prefix gives it an operand meaning
// (or as plain entry when it does not).
void DigitOperand(MachineState& m, int digit);
// A letter A-E (0-4) completing the pending prefix.
void LetterOperand(MachineState& m, int letter);
// The I key (register RI) as an operand; false when the state gives it none.
bool IndexRegisterOperand(MachineState& m);
// The (i) key (register named by RI) as an operand; false when it has none.
bool IndirectOperand(MachineState& m);

}  // namespace quillix
