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
// R0-R9, R.0-R.9 and RI, each labelled, as the memory window lists them.
std::vector<StackLine> RegistersInView(const MachineState& m);
// A matrix's elements row by row in the display's format; nothing for a
// matrix without dimensions or a letter out of range.
std::vector<std::vector<std::string>> MatrixInView(const MachineState& m, int matrix);

// For a spreadsheet: tab-separated rows of numbers at ten digits ("%.10G")
// with the decimal mark the display shows. The stack as "label<TAB>x" rows
// (a complex level with its imaginary part in a third column, a descriptor
// by its name and size); a matrix as its rows of elements.
std::string StackAsText(const MachineState& m);
std::string MatrixAsText(const MachineState& m, int matrix);

}  // namespace quillix
