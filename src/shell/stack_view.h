#pragma once

// The stack as a panel beside the face shows it: X, Y, Z, T and LAST X, each labelled, in the
// display's format; a complex value as "a + bi", a matrix descriptor as its name and
// dimensions. X is what the display shows, a number being keyed included.

#include <string>
#include <vector>

#include "core/state.h"

namespace quillix {

struct StackLine {
  std::string label;  // "X", "Y", "Z", "T", "LAST X"
  std::string text;
  bool operator==(const StackLine&) const = default;
};

// The value in the display's format, mode and decimal mark: "5.0000",
// "1.2300 05" (the exponent after a blank), "3.0000 + 4.0000i" in complex
// mode, "A 2×3" for a descriptor (with " LU" once decomposed).
std::string ValueInView(const MachineState& m, const Value& v);
// X as the display shows it now (a number being keyed as keyed), with its
// imaginary part in complex mode; the message while one shows.
std::string XAsDisplayed(const MachineState& m);
// X, Y, Z, T, LAST X in that order.
std::vector<StackLine> StackInView(const MachineState& m);

}  // namespace quillix
