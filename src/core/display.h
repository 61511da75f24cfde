#pragma once

// The display's text: any value, X, or the number being keyed, formatted in the current mode
// and digits. Painting that text is the shell's.

#include <string>
#include <vector>

#include "base/number_format.h"
#include "base/value.h"
#include "matrix/matrix_block.h"

namespace quillix {

struct MachineState;

// Pure formatting of a value as the display shows it. `matrices` supplies the
// dimensions of a descriptor and may be null for plain numbers.
FormattedText FormatValue(const Value& v, const DisplayFormat& format, const MatrixBlock* matrices);

DisplayFormat CurrentFormat(const MachineState& m);
// Formats v into the display with the current mode and n digits.
void FormatX(MachineState& m, const Value& v, int n);
// Formats X with the current digits: what handlers do after every operation.
void ShowX(MachineState& m);
// While the worker runs a program the display blinks "RUNNING": X and the
// number being keyed are formatted only when the run ends.
bool DisplayHidden(const MachineState& m);
void FormatEntry(MachineState& m, int decimals);
void FormatExponentEntry(MachineState& m, int exponent);

// The display as one line of text: the number and, after a blank, its
// exponent when it shows one.
std::string DisplayLine(const MachineState& m);
// The annunciators lit, in the order the strip reads: the pending prefix's
// (none while a program runs), USER, the angle unit, C and PRGM.
std::vector<std::string> AnnunciatorsShown(const MachineState& m);

}  // namespace quillix
