// LU decomposition and what rests on it: the inverse (1/x), systems (/ with
// a matrix in X), the determinant (MATRIX 9) and the reuse of factors a
// matrix already holds.
#include <cmath>
#include <vector>

#include "base/rounding.h"
#include "calculator_fixture.h"
#include "matrix/linear_systems.h"
#include "matrix/lu_decomposition.h"
#include "matrix/matrix_arithmetic.h"
#include "matrix/matrix_norms.h"
#include "matrix/matrix_transforms.h"
#include "matrix_helpers.h"

namespace quillix::testing {
namespace {

using Elements = std::vector<double>;

constexpr int kA = 0;
constexpr int kB = 1;
constexpr int kC = 2;

// The rows are scaled by their largest elements, 2 and 4, so both candidates weigh 1/2 and 2/4 and
// tie. After the exchange the factor is 0.5 and the second pivot 2 - 0.5 * 4 = 0, which is
// replaced by 1e-50. The single exchange makes the parity -1.
TEST(LuDecomposition, PivotsOnTheScaledColumnAndReplacesAZeroPivot) {
  LuWork work = WorkOf(MatrixOf(2, 2, {1, 2, 2, 4}));
  std::int32_t pivots[kMaxOrder] = {};
  double parity = 0.0;
  ASSERT_EQ(LUDecompose(work, pivots, parity), kStatusOk);
  EXPECT_EQ(pivots[0], 1);  // the tie went to the lower row
  EXPECT_EQ(pivots[1], 1);
  EXPECT_EQ(parity, -1.0);
  EXPECT_EQ((Elements{work.a, work.a + 4}), (Elements{2, 4, 0.5, 1e-50}));
}

TEST(LuDecomposition, AZeroRowIsRefusedBeforeAnythingChanges) {
  LuWork work = WorkOf(MatrixOf(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 6}));
  const LuWork before = work;
  // The 7s here and the parity of 5 are values the decomposition would not produce, so a write
  // before the refusal would be noticed.
  std::int32_t pivots[kMaxOrder] = {7, 7, 7, 7, 7, 7, 7, 7};
  double parity = 5.0;
  EXPECT_EQ(LUDecompose(work, pivots, parity), kErrorMatrixArgument);
  EXPECT_EQ((Elements{work.a, work.a + 9}), (Elements{before.a, before.a + 9}));
  EXPECT_EQ(pivots[0], 7);
  EXPECT_EQ(parity, 5.0);
}

TEST(LuDecomposition, SolveUndoesTheRowExchanges) {
  LuWork work = WorkOf(MatrixOf(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10}));
  std::int32_t pivots[kMaxOrder] = {};
  double parity = 0.0;
  ASSERT_EQ(LUDecompose(work, pivots, parity), kStatusOk);
  // A pivot entry is the row exchanged with that column's row. Columns 0 and 1 each exchange with
  // row 2, and column 2 keeps its own row, so two exchanges give parity 1.
  EXPECT_EQ(pivots[0], 2);  // every column takes its pivot from the last row
  EXPECT_EQ(pivots[1], 2);
  EXPECT_EQ(pivots[2], 2);
  EXPECT_EQ(parity, 1.0);
  EXPECT_EQ(work.At(0, 0), 7.0);
  Vector b{6, 15, 25};  // the row sums: x = (1, 1, 1)
  // The solution replaces b in place. The recorded exchanges must be applied to b as well, or the
  // sums would belong to the wrong rows.
  LUSolve(work, pivots, b);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], 1.0, 1e-13) << i;
}

class LinearSystemsTest : public CalculatorTest {
 protected:
  void Fresh() { session = std::make_unique<BatchSession>(); }
  // Elements are compared exactly, not within a tolerance. The last argument tells a plain matrix
  // (0) from one that holds its LU factors (1), since the elements alone may not show it.
  void ExpectMatrix(int index, int rows, int cols, const Elements& elements, int decomposed) {
    const MatrixBlock& b = M().Matrices[index];
    EXPECT_EQ(b.rows, rows);
    EXPECT_EQ(b.cols, cols);
    EXPECT_EQ(ElementsOf(b), elements);
    EXPECT_EQ(b.decomposed, decomposed);
  }
};

TEST_F(LinearSystemsTest, InverseGoesToTheResultMatrix) {
  M().Matrices[kA] = MatrixOf(2, 2, {4, 7, 2, 6});
  // f EEX EXP makes B the result matrix. The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is
  // [6 -7; -2 4] / 10.
  Keys("f EEX EXP 5 ENTER RCL CHS SQRT 1/X");
  ExpectMatrix(kB, 2, 2, {0.6, -0.7, -0.2, 0.4}, 0);
  ExpectMatrix(kA, 2, 2, {4, 7, 2, 6}, 0);
  EXPECT_EQ(Display(), "B          2     2");
  EXPECT_EQ(M().LastX.tag, kTagMatrix);
  EXPECT_EQ(M().Y.re, 5.0);             // 1/x replaces X
  Keys("f EEX SQRT RCL CHS SQRT 1/X");  // into the matrix itself
  ExpectMatrix(kA, 2, 2, {0.6, -0.7, -0.2, 0.4}, 0);
}

TEST_F(LinearSystemsTest, SolvingLeavesTheDivisorDecomposed) {
  M().Matrices[kA] = MatrixOf(2, 2, {2, 1, 1, 3});
  M().Matrices[kB] = MatrixOf(2, 1, {3, 5});
  // The system 2x + y = 3, x + 3y = 5 gives 0.8 and 1.4. The divisor A is overwritten by its
  // factors: 1 / 2 = 0.5 below the diagonal and 3 - 0.5 * 1 = 2.5 as the second pivot.
  Keys("f EEX 10^X 9 ENTER RCL CHS EXP RCL CHS SQRT /");
  ExpectMatrix(kC, 2, 1, {0.8, 1.4}, 0);
  ExpectMatrix(kA, 2, 2, {2, 1, 0.5, 2.5}, 1);
  EXPECT_EQ(M().Y.re, 9.0);  // the stack dropped
  EXPECT_EQ(M().LastX.re, 0.0);
  Keys("RCL CHS SQRT");
  EXPECT_EQ(Display(), "A - -      2     2");
  // The factors now in A solve the next system directly.
  M().Matrices[kB] = MatrixOf(2, 2, {2, 1, 1, 3});
  // B now holds the original A, so a correct solution is the identity. Treating the factors in A
  // as an ordinary matrix would give another answer.
  Keys("RCL CHS EXP RCL CHS SQRT /");
  ExpectMatrix(kC, 2, 2, {1, 0, 0, 1}, 0);
  ExpectMatrix(kA, 2, 2, {2, 1, 0.5, 2.5}, 1);
}

TEST_F(LinearSystemsTest, TheRightHandSideMayBeTheResultOrTheDivisorItself) {
  M().Matrices[kA] = MatrixOf(2, 2, {2, 1, 1, 3});
  M().Matrices[kB] = MatrixOf(2, 1, {3, 5});
  // B is both the right-hand side and the result, so the solution takes the place of the numbers
  // it was computed from.
  Keys("f EEX EXP RCL CHS EXP RCL CHS SQRT /");
  ExpectMatrix(kB, 2, 1, {0.8, 1.4}, 0);
  // A / A reads A before it takes its factors: the identity.
  M().Matrices[kA] = MatrixOf(2, 2, {2, 1, 1, 3});
  // ENTER copies the descriptor, so Y and X both name A. The result matrix is still B.
  Keys("RCL CHS SQRT ENTER /");
  ExpectMatrix(kB, 2, 2, {1, 0, 0, 1}, 0);
}

TEST_F(LinearSystemsTest, NumberOverMatrixScalesTheInverse) {
  M().Matrices[kA] = MatrixOf(2, 2, {4, 7, 2, 6});
  Keys("2 RCL CHS SQRT /");  // RESULT is A itself: allowed with a number in Y
  // Each element is twice that of the inverse, such as 2 * 0.6 = 1.2. A ends up holding a plain
  // matrix, so it is not marked as decomposed.
  ExpectMatrix(kA, 2, 2, {1.2, -1.4, -0.4, 0.8}, 0);
  EXPECT_EQ(M().LastX.tag, kTagMatrix);
}

TEST_F(LinearSystemsTest, DeterminantKeepsTheDecompositionInTheResult) {
  M().Matrices[kA] = MatrixOf(2, 2, {2, 0, 0, 3});
  Keys("f EEX EXP RCL CHS SQRT f CHS 9");
  EXPECT_EQ(M().X.re, 6.0);
  EXPECT_EQ(M().LastX.tag, kTagMatrix);
  // The factors of a diagonal matrix look just like the matrix itself, so only the decomposed mark
  // shows that B holds factors while A is untouched.
  ExpectMatrix(kB, 2, 2, {2, 0, 0, 3}, 1);
  ExpectMatrix(kA, 2, 2, {2, 0, 0, 3}, 0);
  Keys("RCL CHS EXP");
  EXPECT_EQ(Display(), "B - -      2     2");
  // X names B, which already holds factors, so the determinant comes from the kept pivots, 2 * 3 =
  // 6.
  Keys("f CHS 9");
  EXPECT_EQ(M().X.re, 6.0);
}

TEST_F(LinearSystemsTest, SingularDeterminantAndTheReuseOfItsFactors) {
  M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 2, 4});
  Keys("RCL CHS SQRT f CHS 9");
  // The zero pivot was replaced by 1e-50, so the product is 2 * 1e-50, negated for the one row
  // exchange. A singular matrix therefore gives a tiny number, not 0 or an error.
  EXPECT_EQ(M().X.re, -2e-50);
  EXPECT_EQ(Display(), "-2.0000 -50");
  ExpectMatrix(kA, 2, 2, {2, 4, 0.5, 1e-50}, 1);
  // Decomposing the factors once more would give about -2; the kept
  // decomposition gives the same determinant again.
  Keys("RCL CHS SQRT f CHS 9");
  EXPECT_EQ(M().X.re, -2e-50);
}

TEST_F(LinearSystemsTest, TheInverseReusesKeptFactors) {
  M().Matrices[kA] = MatrixOf(2, 2, {4, 7, 2, 6});
  // MATRIX 9 leaves A decomposed because A is still the result matrix at that point. Only then
  // does B become the result, and 1/x must give the same inverse as it does from the plain matrix.
  Keys("RCL CHS SQRT f CHS 9 f EEX EXP RCL CHS SQRT 1/X");
  EXPECT_EQ(M().Matrices[kA].decomposed, 1);
  ExpectMatrix(kB, 2, 2, {0.6, -0.7, -0.2, 0.4}, 0);
}

TEST_F(LinearSystemsTest, ErrorsChangeNothing) {
  const struct {
    const char* keys;  // A has a zero row, B is 2 x 3, C = [2 1; 1 3]
    const char* message;
  } cases[] = {
      {"RCL CHS SQRT 1/X", "ERROR 11"},
      {"RCL CHS 10^X RCL CHS SQRT /", "ERROR 11"},
      {"2 RCL CHS SQRT /", "ERROR 11"},
      {"RCL CHS SQRT f CHS 9", "ERROR 11"},
      {"RCL CHS EXP 1/X", "ERROR 11"},
      {"RCL CHS EXP f CHS 9", "ERROR 11"},
      {"5 f CHS 9", "ERROR 11"},
      {"RCL CHS EXP RCL CHS 10^X /", "ERROR 11"},              // 2 x 3 by 2 x 2: rows fit
      {"f EEX 10^X RCL CHS SQRT RCL CHS 10^X /", "ERROR 11"},  // R is the divisor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // Each case ends with a message on the display, and the next key would only clear it, so every
    // case needs a new session.
    Fresh();
    M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 0, 0});
    M().Matrices[kB] = MatrixOf(2, 3, {1, 2, 3, 4, 5, 6});
    M().Matrices[kC] = MatrixOf(2, 2, {2, 1, 1, 3});
    M().Matrices[kB].rows = 3;  // 3 x 2 cannot be divided by a 2 x 2
    M().Matrices[kB].cols = 2;
    Keys(std::string("7 ENTER ") + c.keys);
    EXPECT_EQ(Display(), c.message);
    // A zero row is found before anything is written, so even a refused divisor is neither changed
    // nor marked as decomposed.
    ExpectMatrix(kA, 2, 2, {1, 2, 0, 0}, 0);
    ExpectMatrix(kB, 3, 2, {1, 2, 3, 4, 5, 6}, 0);
    ExpectMatrix(kC, 2, 2, {2, 1, 1, 3}, 0);
    EXPECT_EQ(M().LastX.re, 0.0);
  }
}

// The order-8 matrix with 2 on the diagonal and -1 beside it has the known
// inverse min(i, j) (9 - max(i, j)) / 9.
TEST(LinearSystems, InverseOfTheLargestSquareMatrix) {
  MatrixBlock blocks[kMatrixCount];
  blocks[kA] = MatrixOf(8, 8, {});
  for (int i = 0; i < 8; ++i) {
    blocks[kA].elements[i * 8 + i] = 2.0;
    if (i > 0) blocks[kA].elements[i * 8 + i - 1] = -1.0;
    if (i < 7) blocks[kA].elements[i * 8 + i + 1] = -1.0;
  }
  const MatrixOutcome r = Inverse(blocks, kB, Value{}, MakeDescriptor(kA));
  ASSERT_EQ(r.status, kStatusOk);
  ASSERT_EQ(r.target, kB);
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) {
      bool overflow = false;
      // The inverse is stored rounded to ten digits, so the formula is rounded the same way before
      // the exact comparison. For i = 1, j = 8 it gives 1 * (9 - 8) / 9, or 0.1111111111.
      const double expected =
          RoundToTenDigits(std::min(i, j) * (9.0 - std::max(i, j)) / 9.0, overflow);
      EXPECT_EQ(r.block.elements[(i - 1) * 8 + (j - 1)], expected) << i << ", " << j;
    }
  }
  // The determinant comes back as a number in x. For this matrix it is the order plus one, and the
  // product of eight pivots is compared with a tolerance because it carries rounding errors.
  const MatrixOutcome det = Determinant(blocks, kC, Value{}, MakeDescriptor(kA));
  EXPECT_NEAR(det.x.re, 9.0, 1e-12);
}

// Whatever dimensions, pivots or descriptors a damaged state file leaves,
// every whole-matrix operation answers with a status and stays inside the
// blocks (the sanitizer build checks every access).
TEST(MatrixBounds, DamagedBlocksAreRefusedByEveryOperation) {
  const MatrixOperation operations[] = {
      MatrixAdd,         MatrixSubtract, MatrixMultiply, MatrixDivideByNumber,
      TransposeTimes,    Residual,       RowNorm,        FrobeniusNorm,
      TransposeInPlace,  ToBlockForm,    FromBlockForm,  ToComplexForm,
      ToPartitionedForm, Inverse,        SolveSystem,    Determinant,
  };
  // The largest square matrix has 64 elements. 65 x 1 is just above that, and 64 x 64 has sides
  // that look plausible but a product of 4096. -3 x -3 has the positive product 9, so checking the
  // product alone would let it through.
  const int shapes[][2] = {{100, 100}, {65, 1}, {9, 9}, {-3, -3}, {0, 4}, {64, 64}};
  for (const auto& shape : shapes) {
    MatrixBlock blocks[kMatrixCount];
    blocks[kA].rows = shape[0];
    blocks[kA].cols = shape[1];
    // The mark also leads the operations that reuse kept factors to this block, so they too must
    // check its shape first.
    blocks[kA].decomposed = 1;
    for (MatrixOperation op : operations) {
      // A matrix and a number in Y can take different paths through an operation, so each shape is
      // tried with both.
      for (const Value& y : {MakeDescriptor(kA), MakeNumber(2)}) {
        const MatrixOutcome r = op(MatrixSet(blocks), kB, y, MakeDescriptor(kA));
        EXPECT_EQ(r.status, kErrorMatrixArgument) << shape[0] << " x " << shape[1];
      }
    }
  }
  const Value strayDescriptor{7.0, 0.0, kTagMatrix, 0};
  MatrixBlock blocks[kMatrixCount];
  for (MatrixOperation op : operations) {
    EXPECT_EQ(op(MatrixSet(blocks), kB, strayDescriptor, strayDescriptor).status,
              kErrorMatrixArgument);
  }
}

TEST(MatrixBounds, KeptFactorsWithStrayPivotsAreRefused) {
  MatrixBlock blocks[kMatrixCount];
  blocks[kA] = MatrixOf(2, 2, {1, 0, 0, 1});
  blocks[kA].decomposed = 1;
  // The shape and the elements are valid here; only the pivot is wrong. Used as a row number in a
  // 2 x 2 matrix, 40 would reach far outside the right-hand side.
  blocks[kA].pivots[1] = 40;  // a row number outside the matrix
  for (MatrixOperation op : {Inverse, SolveSystem, Determinant}) {
    EXPECT_EQ(op(MatrixSet(blocks), kB, MakeDescriptor(kA), MakeDescriptor(kA)).status,
              kErrorMatrixArgument);
  }
}

// An operation with operands it accepts, so that the result index is the only thing left to
// refuse.
struct ResultCase {
  MatrixOperation operation;
  Value y;
  Value x;
};

TEST(MatrixBounds, AResultIndexNoMatrixHasIsRefused) {
  MatrixBlock blocks[kMatrixCount];
  blocks[kA] = MatrixOf(2, 2, {1, 0, 0, 1});
  blocks[kB] = MatrixOf(2, 2, {});
  blocks[kC] = MatrixOf(2, 2, {1, 2, 3, 4});
  const Value a = MakeDescriptor(kA);
  const Value c = MakeDescriptor(kC);
  const Value two = MakeNumber(2);
  const ResultCase cases[] = {
      {MatrixAdd, a, two},    {MatrixSubtract, a, two},
      {MatrixMultiply, a, c}, {MatrixDivideByNumber, a, two},
      {TransposeTimes, a, c}, {Residual, a, c},
      {Inverse, two, a},      {SolveSystem, c, a},
      {Determinant, two, a},
  };
  for (const ResultCase& r : cases) {
    // The valid index is tried first; without it a refusal below could come from the operands
    // instead of the index.
    EXPECT_EQ(r.operation(MatrixSet(blocks), kB, r.y, r.x).status, kStatusOk);
    // The indices are one below the first matrix, one past the last and one further out.
    for (int result : {-1, kMatrixCount, 9}) {
      EXPECT_EQ(r.operation(MatrixSet(blocks), result, r.y, r.x).status, kErrorMatrixArgument)
          << result;
    }
  }
}

}  // namespace
}  // namespace quillix::testing
