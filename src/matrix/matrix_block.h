#pragma once

// One of the matrices A to E: up to 64 elements with their LU state. The 568-byte layout is
// stored byte for byte in the state file.

#include <cstdint>

namespace quillix {

inline constexpr int kMatrixCount = 5;
inline constexpr int kMatrixCapacity = 64;

struct MatrixBlock {
  double elements[kMatrixCapacity] = {};  // row after row
  std::int32_t pivots[8] = {};            // row interchanges of the LU factors
  double parity = 0.0;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::int32_t decomposed = 0;
  std::int32_t spare = 0;
};
static_assert(sizeof(MatrixBlock) == 568, "MatrixBlock is a 568-byte file record");

}  // namespace quillix
