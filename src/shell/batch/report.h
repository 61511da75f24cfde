#pragma once

#include <optional>
#include <string>

namespace quillix {

struct MachineState;

// The display as a person reads it: main text, then the exponent after a blank.
std::string DisplayLine(const MachineState& m);
// The texts the annunciator strip shows.
std::string AnnunciatorsJson(const MachineState& m);
// The whole machine as one JSON object.
std::string MachineJson(const MachineState& m, const std::optional<std::string>& clipboard);

}  // namespace quillix
