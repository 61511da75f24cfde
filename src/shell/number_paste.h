#pragma once

// The desktop's copy and paste of X, honest about the decimal mark: a copy is written with the
// mark the display shows, and a pasted text is read whole (a sign, digits with the display's
// decimal mark, groups of three digits parted by the other mark, a blank or a thin space, an
// exponent) or refused, the stack left as it was. The keystrokes STO g <- and RCL g <- keep
// their own reading (keys/clipboard.h).

#include <optional>
#include <string>
#include <string_view>

namespace quillix {

struct MachineState;

// The number a pasted text holds, written as PasteNumberText reads it
// ("-1234.5E-3"); nothing when the text, taken whole, is no number with
// that decimal mark.
std::optional<std::string> ReadPastedNumber(std::string_view text, char decimalMark);

// The decimal mark the display shows now: '.' or ','.
char DecimalMarkShown(const MachineState& m);
// X's real part at ten significant digits ("%.10G") with that mark.
std::string XAsCopied(const MachineState& m);

// Copy and paste are taken when a person could key them at once: no run,
// no message, not in program mode.
bool DesktopClipboardAllowed(const MachineState& m);

// Ctrl+C: X as copied onto the clipboard, a pending prefix cancelled, a
// number being keyed ended. False when not allowed now.
bool CopyXAsShown(MachineState& m);

enum class PasteOutcome { Pasted, NotANumber, NotNow };
// Ctrl+V (and recalling a tape entry): the text's number keyed into X as
// RCL g <- keys it; a text that is no number changes nothing.
PasteOutcome PasteHonestly(MachineState& m, std::string_view text);

}  // namespace quillix
