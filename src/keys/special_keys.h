#pragma once

// The special keystrokes: RCL g followed by a key, most acting only when X holds 15.

namespace quillix {

struct MachineState;

// Keys that complete RCL g; most act only when X holds exactly 15.
enum class SpecialKey { Divide, Dot, Plus, Minus, F, On, Chs };

void SpecialKeystroke(MachineState& m, SpecialKey key);

}  // namespace quillix
