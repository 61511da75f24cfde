#pragma once

#include <string_view>

namespace quillix {

struct MachineState;

// The listing mnemonic of a step's prefix (0-44).
std::string_view ListingMnemonic(int prefix);

// Writes "nnn<mnemonic>  <label>" into the display; operands of the prefixes
// that take ".0"-".9" show the pending DotFlag as a leading ".". Line 000 is
// shown as "000:".
void FormatListingLine(MachineState& m, int line, int prefix, std::string_view label);
// The listing line of the step at the pointer.
void ShowCurrentLine(MachineState& m);

}  // namespace quillix
