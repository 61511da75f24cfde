#pragma once

// The desktop clipboard's commands (Ctrl+C, Ctrl+V and, with Shift, the
// program as a listing), free of any toolkit: the window and the page call
// them through the session.

#include "core/state.h"

namespace quillix {

// Ctrl+C and Ctrl+V: the operations of STO g <- and RCL g <-, taken only
// when a person could key those in run mode at once: no run, no message, no
// program mode. A pending prefix is cancelled first.
void CopyToDesktop(MachineState& m);
void PasteFromDesktop(MachineState& m);

// Ctrl+Shift+C: the program as a listing on the desktop clipboard, in any
// mode. Ctrl+Shift+V: in program mode, the listing on the clipboard is
// inserted after the current line as if keyed; one that cannot be read
// leaves the program as it was and shows PR ERROR (ERROR 4 when memory has
// no room for it). Nothing happens outside program mode or during a run.
void CopyProgramToDesktop(MachineState& m);
void PasteProgramFromDesktop(MachineState& m);

}  // namespace quillix
