// The listing line of a program step: its number, the mnemonic of its prefix
// and its key's label, as the display shows it in program mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillix {

struct MachineState;

// The listing mnemonic of a step's prefix (0-44).
std::string_view ListingMnemonic(int prefix);

// "nnn<mnemonic>  <label>"; operands of the prefixes that take ".0"-".9" show
// `dot` as a leading ".". Line 000 is "000:".
std::string ListingLineText(int line, int prefix, int dot, std::string_view label);
// The listing line of a step code at `line`, labelled from the key table.
std::string StepListingLine(int line, std::int32_t code);

// Writes ListingLineText with the pending DotFlag into the display.
void FormatListingLine(MachineState& m, int line, int prefix, std::string_view label);
// The listing line of the step at the pointer.
void ShowCurrentLine(MachineState& m);

}  // namespace quillix
