#pragma once

// The state file's layout and encoding: the machine to bytes, and bytes to an image that is
// checked (core/state_validation.h) before it enters the machine.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/state.h"

namespace quillix {

class ByteReader;

inline constexpr int kStackLevels = 5;  // T, Z, Y, X, LAST X
// Mode block, stack, registers and matrices; the steps follow.
inline constexpr std::size_t kStateFixedSize =
    176 + 24 * kStackLevels + 24 * kRegisterCount + 568 * kMatrixCount;
static_assert(kStateFixedSize == 4744);
inline constexpr std::size_t kStepCodeSize = 4;
inline constexpr std::size_t kLargestStateFile = kStateFixedSize + kStepCodeSize * kMaxSteps;

// Everything the state file holds, decoded but not yet trusted: it only enters
// the machine after every field has been checked.
struct StateImage {
  ModeBlock Mode;
  Value Stack[kStackLevels];  // file order: T, Z, Y, X, LAST X
  Value Registers[kRegisterCount];
  MatrixBlock Matrices[kMatrixCount];
  ProgramMemory Program;
};

// The file image of the machine: the records field by field, little-endian,
// then the step codes.
std::vector<std::uint8_t> EncodeState(const MachineState& m);
// Reads the mode block, stack, registers and matrices; false when the bytes
// end first. The steps are left to LoadSteps.
bool DecodeFixedPart(ByteReader& in, StateImage& image);
// Moves a checked image into the machine.
void ApplyStateImage(MachineState& m, StateImage& image);

}  // namespace quillix
