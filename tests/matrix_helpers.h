#pragma once

#include <initializer_list>
#include <vector>

#include "matrix/matrix_block.h"

namespace quillix::testing {

// A plain matrix with the given elements in storage order.
inline MatrixBlock MatrixOf(int rows, int cols, std::initializer_list<double> elements) {
  MatrixBlock b;
  b.rows = rows;
  b.cols = cols;
  int i = 0;
  for (double e : elements) b.elements[i++] = e;
  return b;
}

// The elements of the current size, in storage order.
inline std::vector<double> ElementsOf(const MatrixBlock& b) {
  return std::vector<double>(b.elements, b.elements + b.rows * b.cols);
}

}  // namespace quillix::testing
