#pragma once

namespace quillix {

struct MachineState;

// Keys that complete RCL g; most act only when X holds exactly 15.
enum class SpecialKey { Divide, Dot, Plus, Minus, F, On, Chs };

void SpecialKeystroke(MachineState& m, SpecialKey key);

}  // namespace quillix
