#pragma once

// The machine as the shells start and drive it: the first start, the engine's timers, whether a
// run is in progress, and the tap that stops it.

#include "core/platform.h"

namespace quillix {

struct MachineState;

// Brings a new machine to the state of a first start: defaults everywhere, a
// fresh number pending and X shown.
void StartWithDefaults(MachineState& m);

// A timer of the engine fell due (hold preview turning into "NULL", the
// "RUNNING" blink).
void OnTimer(MachineState& m, TimerId id);

// A program, SOLVE, integration or pause is in progress.
bool IsBusy(const MachineState& m);
// What a tap does to a run in progress: it stops it.
void StopRun(MachineState& m);

}  // namespace quillix
