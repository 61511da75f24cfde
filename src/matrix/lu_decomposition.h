#pragma once

// LU factors of a square matrix of order up to 8 by Crout's method, and solving with them. They
// work on a copy, the work array; no matrix of the machine is touched here.

#include <array>
#include <cstdint>
#include <span>

#include "base/status.h"
#include "matrix/matrix_block.h"

namespace quillix {

// A square matrix has at most 64 elements, so at most order 8.
inline constexpr int kMaxOrder = 8;

using Pivots = std::span<std::int32_t, kMaxOrder>;
using ConstPivots = std::span<const std::int32_t, kMaxOrder>;
using Vector = std::array<double, kMaxOrder>;

// An n x n work array, row after row.
struct LuWork {
  int n = 0;
  double a[kMatrixCapacity] = {};

  double& At(int i, int j) { return a[i * n + j]; }
  double At(int i, int j) const { return a[i * n + j]; }
};

// The work array of a square matrix: its n x n elements.
LuWork WorkOf(const MatrixBlock& b);

// Crout's method with implicit partial pivoting. The work array becomes the
// factors (L below the diagonal without its unit diagonal, U on and above
// it); pivots(j) is the row exchanged with row j, parity the sign of the
// permutation. A zero pivot is replaced by 1e-50 so that a singular matrix
// still decomposes; only a row of zeros is status 11.
StatusCode LUDecompose(LuWork& work, Pivots pivots, double& parity);

// Solves a x = b for the matrix whose factors and pivots are given; b
// becomes x. Nothing is rounded to ten digits here.
void LUSolve(const LuWork& work, ConstPivots pivots, Vector& b);

}  // namespace quillix
