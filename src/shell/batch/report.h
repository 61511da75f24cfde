#pragma once

// What batch mode prints: the display as a person reads it, the annunciators, and the whole
// machine as JSON.

#include <optional>
#include <string>

#include "core/display.h"

namespace quillix {

struct MachineState;
struct MessageInWords;
struct Screen;

// The texts the annunciator strip shows.
std::string AnnunciatorsJson(const MachineState& m);
// The whole machine as one JSON object; the layout shown and the screen it
// is shown on when a screen is given, the message line when one shows.
std::string MachineJson(const MachineState& m, const std::optional<std::string>& clipboard,
                        const Screen* screen = nullptr, const MessageInWords* message = nullptr);

}  // namespace quillix
