#pragma once

// The checks of a loaded state before use: every word that selects a table entry or bounds an
// array, so a damaged or crafted file cannot lead the calculator outside its tables.

#include <string>

#include "core/state_codec.h"

namespace quillix {

// Each returns a description of the first unusable field, or an empty string
// when all are sound.

// The mode block, stack, registers and matrices.
std::string FixedPartFault(const StateImage& image);
// The step codes: each must name a key cell, a prefix and a label.
std::string StepFault(const ProgramMemory& program);

// What every key must leave behind: a machine whose state file would load
// (the checks above), program memory as long as its step count, the display
// and the number being keyed within their fields. The tests, the property
// test and the key fuzzer all ask this one question.
std::string MachineFault(const MachineState& m);

}  // namespace quillix
