#pragma once

// The message texts (errors, RUNNING, NULL, reset) and how a message replaces the display until
// the next key release.

#include <string_view>

namespace quillix {

struct MachineState;

inline constexpr int kMessageSlots = 17;

// The text of a message slot; empty for unused slots.
std::string_view MessageText(int slot);

// Replaces the display by a message. With settle, the message stays until the
// next key release and drops any pending prefix.
void ShowMessage(MachineState& m, int slot, bool settle);
// A failed operation: the error message stays until the next key release.
void ShowError(MachineState& m, int status);
// An error (or any settled message) is waiting for the next key release.
bool ErrorShowing(const MachineState& m);
// What the first key release after a settled message does instead of its key.
void ClearMessage(MachineState& m);

}  // namespace quillix
