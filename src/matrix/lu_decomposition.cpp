#include "matrix/lu_decomposition.h"

#include <cmath>
#include <utility>

#include "matrix/matrix_storage.h"

namespace quillix {
namespace {

// What replaces an exactly zero pivot.
constexpr double kTinyPivot = 1e-50;

// The reciprocal of each row's largest magnitude; false when a row is all
// zeros.
bool RowScales(const LuWork& work, Vector& scale) {
  for (int i = 0; i < work.n; ++i) {
    double big = 0.0;
    for (int j = 0; j < work.n; ++j) {
      const double t = std::fabs(work.At(i, j));
      if (t > big) big = t;
    }
    if (big == 0.0) return false;
    scale[i] = 1.0 / big;
  }
  return true;
}

// Column j of U above the diagonal.
void UpperColumn(LuWork& work, int j) {
  for (int i = 0; i < j; ++i) {
    double sum = work.At(i, j);
    for (int k = 0; k < i; ++k) sum -= work.At(i, k) * work.At(k, j);
    work.At(i, j) = sum;
  }
}

// Column j from the diagonal down, before the division by the pivot;
// returns the row of the largest scaled candidate, the lower one on a tie.
int PivotRow(LuWork& work, int j, const Vector& scale) {
  double big = 0.0;
  int imax = j;
  for (int i = j; i < work.n; ++i) {
    double sum = work.At(i, j);
    for (int k = 0; k < j; ++k) sum -= work.At(i, k) * work.At(k, j);
    work.At(i, j) = sum;
    const double t = scale[i] * std::fabs(sum);
    if (t >= big) {
      big = t;
      imax = i;
    }
  }
  return imax;
}

void ExchangeRows(LuWork& work, int p, int q) {
  for (int k = 0; k < work.n; ++k) std::swap(work.At(p, k), work.At(q, k));
}

}  // namespace

LuWork WorkOf(const MatrixBlock& b) {
  LuWork work;
  // Callers check that the matrix is square; anything else gives an empty
  // array rather than a read past the block.
  work.n = IsSquare(b) ? b.rows : 0;
  for (int i = 0; i < work.n * work.n; ++i) work.a[i] = b.elements[i];
  return work;
}

StatusCode LUDecompose(LuWork& work, Pivots pivots, double& parity) {
  const int n = work.n;
  Vector scale{};
  if (!RowScales(work, scale)) return kErrorMatrixArgument;
  double sign = 1.0;
  for (int j = 0; j < n; ++j) {
    UpperColumn(work, j);
    const int imax = PivotRow(work, j, scale);
    if (imax != j) {
      ExchangeRows(work, imax, j);
      sign = -sign;
      scale[imax] = scale[j];
    }
    pivots[j] = imax;
    if (work.At(j, j) == 0.0) work.At(j, j) = kTinyPivot;
    if (j != n - 1) {
      const double d = 1.0 / work.At(j, j);
      for (int i = j + 1; i < n; ++i) work.At(i, j) *= d;
    }
  }
  parity = sign;
  return kStatusOk;
}

void LUSolve(const LuWork& work, ConstPivots pivots, Vector& b) {
  const int n = work.n;
  int first = -1;  // the first row with a non-zero right-hand side
  for (int i = 0; i < n; ++i) {
    const int p = pivots[i];
    double sum = b[p];
    b[p] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= work.At(i, j) * b[j];
    } else if (sum != 0.0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= work.At(i, j) * b[j];
    b[i] = sum / work.At(i, i);
  }
}

}  // namespace quillix
