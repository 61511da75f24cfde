// Whole-matrix arithmetic and transforms: the four keys with matrix and
// number operands, CHS, MATRIX 2 to 8, the complex storage forms, the result
// matrix with its aliasing rules, and the stack protocol.
#include "matrix/matrix_arithmetic.h"

#include <vector>

#include "calculator_fixture.h"
#include "core/program_memory.h"
#include "core/step_code.h"
#include "matrix/matrix_transforms.h"
#include "matrix_helpers.h"

namespace quillix::testing {
namespace {

using Elements = std::vector<double>;

constexpr int kA = 0;
constexpr int kB = 1;
constexpr int kC = 2;

class MatrixArithmeticTest : public CalculatorTest {
 protected:
  // Swaps in a new calculator, so that the matrices, stack and RESULT choice of one case can't
  // reach the next. A reference taken through M() beforehand dangles afterwards.
  void Fresh() { session = std::make_unique<BatchSession>(); }
  // The comparison is exact, without a tolerance, which works because results are rounded to ten
  // digits and so equal the decimal literals. A block still marked as decomposed fails here even
  // if its numbers match.
  void ExpectMatrix(int index, int rows, int cols, const Elements& elements) {
    const MatrixBlock& b = M().Matrices[index];
    EXPECT_EQ(b.rows, rows);
    EXPECT_EQ(b.cols, cols);
    EXPECT_EQ(ElementsOf(b), elements);
    EXPECT_EQ(b.decomposed, 0);
  }
};

// In the key strings RCL CHS followed by SQRT, EXP or 10^X recalls the descriptor of A, B or C, f
// EEX with the same key makes that matrix RESULT, and f CHS n is MATRIX n.
struct ScalarCase {
  const char* keys;  // A = [1 2; 3 4], RESULT B
  Elements result;
};

TEST_F(MatrixArithmeticTest, MatrixWithNumberElementByElement) {
  // The number may stand in X or in Y, so the order matters: 1 - 10 gives -9, while 10 - 1 gives
  // 9. The thirds show the rounding to ten digits.
  const ScalarCase cases[] = {
      {"RCL CHS SQRT 10 +", {11, 12, 13, 14}},
      {"10 RCL CHS SQRT +", {11, 12, 13, 14}},
      {"RCL CHS SQRT 10 -", {-9, -8, -7, -6}},
      {"10 RCL CHS SQRT -", {9, 8, 7, 6}},
      {"RCL CHS SQRT 3 *", {3, 6, 9, 12}},
      {"3 RCL CHS SQRT *", {3, 6, 9, 12}},
      {"RCL CHS SQRT 4 /", {0.25, 0.5, 0.75, 1}},
      {"RCL CHS SQRT 3 /", {0.3333333333, 0.6666666667, 1, 1.333333333}},
  };
  for (const ScalarCase& c : cases) {
    SCOPED_TRACE(c.keys);
    Fresh();
    M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
    // The 5 lies under both operands, so it reaches Y only if the operation takes two values and
    // leaves one.
    Keys(std::string("f EEX EXP 5 ENTER ") + c.keys);
    ExpectMatrix(kB, 2, 2, c.result);
    EXPECT_EQ(Display(), "B          2     2");
    EXPECT_EQ(M().Y.re, 5.0);  // the stack dropped
    ExpectMatrix(kA, 2, 2, {1, 2, 3, 4});
  }
}

TEST_F(MatrixArithmeticTest, SumsKeepElevenDigitsOfTheLargerOperand) {
  // RESULT is A unless set, so the sum overwrites its own operand: 1 + 1e-11 must come back as
  // exactly 1, and the second step subtracts from that stored 1.
  M().Matrices[kA] = MatrixOf(1, 1, {1});
  Keys("RCL CHS SQRT 1 EEX 11 CHS +");
  EXPECT_EQ(M().Matrices[kA].elements[0], 1.0);
  Keys("0.1 - ");
  EXPECT_EQ(M().Matrices[kA].elements[0], 0.9);
}

TEST_F(MatrixArithmeticTest, MatrixWithMatrix) {
  M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
  M().Matrices[kB] = MatrixOf(2, 2, {10, 20, 30, 40});
  Keys("f EEX 10^X RCL CHS SQRT RCL CHS EXP +");
  ExpectMatrix(kC, 2, 2, {11, 22, 33, 44});
  Keys("RCL CHS SQRT RCL CHS EXP -");
  ExpectMatrix(kC, 2, 2, {-9, -18, -27, -36});
  Keys("f EEX SQRT RCL CHS SQRT RCL CHS EXP +");  // the result may be an operand
  ExpectMatrix(kA, 2, 2, {11, 22, 33, 44});
}

TEST_F(MatrixArithmeticTest, ProductNeedsAResultApartFromItsOperands) {
  M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
  // RESULT is still A here, so the product would land on its own operand. The refusal leaves both
  // descriptors on the stack.
  Keys("RCL CHS SQRT ENTER *");
  EXPECT_EQ(Display(), "ERROR 11");
  ExpectMatrix(kA, 2, 2, {1, 2, 3, 4});
  EXPECT_EQ(M().X.tag, kTagMatrix);
  EXPECT_EQ(M().Y.tag, kTagMatrix);
  // The first ENTER only removes the message. With B as RESULT the same product works, its first
  // element being 1 * 1 + 2 * 3 = 7.
  Keys("ENTER f EEX EXP RCL CHS SQRT ENTER *");
  ExpectMatrix(kB, 2, 2, {7, 10, 15, 22});
  EXPECT_EQ(M().LastX.tag, kTagMatrix);
  // A descriptor carries its matrix index in re, so 0 means A.
  EXPECT_EQ(M().LastX.re, 0.0);
}

TEST_F(MatrixArithmeticTest, ProductOfNonSquareMatrices) {
  M().Matrices[kA] = MatrixOf(2, 3, {1, 2, 3, 4, 5, 6});
  M().Matrices[kB] = MatrixOf(3, 1, {1, 0, -1});
  Keys("f EEX 10^X RCL CHS SQRT RCL CHS EXP *");
  ExpectMatrix(kC, 2, 1, {-2, -2});
  Keys("RCL CHS EXP RCL CHS SQRT *");
  EXPECT_EQ(Display(), "ERROR 11");
}

struct ErrorCase {
  const char* keys;
  const char* message;
};

// Some cases fail on shape, others only on RESULT: for MATRIX 5, B transposed (3 x 2) fits A (2 x
// 2), but A is also RESULT. C has an odd number of rows and of columns, so it can't be split into
// real and imaginary halves.
TEST_F(MatrixArithmeticTest, ErrorsChangeNothing) {
  // A = [1 2; 3 4], B is 2 x 3, C is 1 x 3; RESULT A.
  const ErrorCase cases[] = {
      {"RCL CHS SQRT RCL CHS EXP +", "ERROR 11"},
      {"RCL CHS SQRT RCL CHS EXP -", "ERROR 11"},
      {"RCL CHS SQRT RCL CHS SQRT *", "ERROR 11"},
      {"RCL CHS SQRT 0 /", "ERROR 0"},
      {"RCL CHS SQRT RCL CHS EXP /", "ERROR 11"},
      {"RCL CHS EXP RCL CHS SQRT f CHS 5", "ERROR 11"},
      {"5 RCL CHS SQRT f CHS 5", "ERROR 11"},
      {"RCL CHS SQRT RCL CHS SQRT f CHS 6", "ERROR 11"},
      {"5 f CHS 2", "ERROR 11"},
      {"5 f CHS 3", "ERROR 11"},
      {"5 f CHS 4", "ERROR 11"},
      {"RCL CHS 10^X f CHS 2", "ERROR 11"},
      {"RCL CHS 10^X f CHS 3", "ERROR 11"},
      {"RCL CHS 10^X g +", "ERROR 11"},
      {"RCL CHS 10^X f +", "ERROR 11"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.keys);
    Fresh();
    M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
    M().Matrices[kB] = MatrixOf(2, 3, {1, 2, 3, 4, 5, 6});
    M().Matrices[kC] = MatrixOf(1, 3, {7, 8, 9});
    Keys(std::string("7 ENTER ") + c.keys);
    EXPECT_EQ(Display(), c.message);
    ExpectMatrix(kA, 2, 2, {1, 2, 3, 4});
    ExpectMatrix(kB, 2, 3, {1, 2, 3, 4, 5, 6});
    ExpectMatrix(kC, 1, 3, {7, 8, 9});
    EXPECT_EQ(M().LastX.re, 0.0);
    EXPECT_EQ(M().LastX.tag, kTagNumber);
  }
}

TEST_F(MatrixArithmeticTest, ChangeSignNegatesTheMatrix) {
  M().Matrices[kA] = MatrixOf(1, 2, {1, -2});
  // Set beforehand so that ExpectMatrix can show the flag is cleared along with the sign change.
  M().Matrices[kA].decomposed = 1;
  Keys("RCL CHS SQRT CHS");
  ExpectMatrix(kA, 1, 2, {-1, 2});
  EXPECT_EQ(M().X.tag, kTagMatrix);
}

TEST_F(MatrixArithmeticTest, TransposeInPlace) {
  M().Matrices[kA] = MatrixOf(2, 3, {1, 2, 3, 4, 5, 6});
  M().Matrices[kA].decomposed = 1;
  Keys("RCL CHS SQRT f CHS 4");
  ExpectMatrix(kA, 3, 2, {1, 4, 2, 5, 3, 6});
  EXPECT_EQ(Display(), "A          3     2");
  EXPECT_EQ(M().LastX.tag, kTagNumber);  // a transform leaves the stack alone
  Keys("f CHS 4");
  ExpectMatrix(kA, 2, 3, {1, 2, 3, 4, 5, 6});
}

TEST_F(MatrixArithmeticTest, TransposeTimesAndResidual) {
  M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
  M().Matrices[kB] = MatrixOf(2, 1, {1, 1});
  Keys("f EEX 10^X RCL CHS SQRT RCL CHS EXP f CHS 5");
  ExpectMatrix(kC, 2, 1, {4, 6});  // [1 3; 2 4] [1; 1]
  EXPECT_EQ(Display(), "C          2     1");
  // MATRIX 6 reads the old contents of RESULT as well: 10 - (1 + 2) = 7 and 10 - (3 + 4) = 3.
  M().Matrices[kC] = MatrixOf(2, 1, {10, 10});
  Keys("RCL CHS SQRT RCL CHS EXP f CHS 6");
  ExpectMatrix(kC, 2, 1, {7, 3});  // C - A B
  EXPECT_EQ(M().LastX.re, 1.0);
  M().Matrices[kC] = MatrixOf(1, 1, {10});
  Keys("RCL CHS SQRT RCL CHS EXP f CHS 6");
  EXPECT_EQ(Display(), "ERROR 11");  // C must already be A.rows x B.cols
}

TEST_F(MatrixArithmeticTest, Norms) {
  M().Matrices[kA] = MatrixOf(2, 2, {1, -2, -3, 4});
  // MATRIX 7 takes the largest row sum of magnitudes, 3 + 4 = 7; column sums would give at most 6.
  // MATRIX 8 is the root of 1 + 4 + 9 + 16 = 30.
  Keys("RCL CHS SQRT f CHS 7");
  EXPECT_EQ(M().X.re, 7.0);
  EXPECT_EQ(M().LastX.tag, kTagMatrix);
  Keys("RCL CHS SQRT f CHS 8");
  EXPECT_EQ(M().X.re, 5.477225575);
  EXPECT_EQ(M().Y.re, 7.0);  // replaced X, no drop
  M().Matrices[kB] = MatrixOf(0, 0, {});
  Keys("RCL CHS EXP f CHS 7");
  EXPECT_EQ(M().X.re, 0.0);
}

TEST_F(MatrixArithmeticTest, NormOfANumberMovesTheProgramPointer) {
  for (int i = 0; i < 3; ++i) AppendStep(M(), DigitLabelCode(i, 0));
  GoToLine(M(), 2);
  Keys("4 f CHS 7");
  EXPECT_EQ(M().X.re, 4.0);
  EXPECT_EQ(M().LastX.re, 0.0);
  EXPECT_EQ(M().Mode.CurrentLine, 3);
  Keys("f CHS 8");
  EXPECT_EQ(M().Mode.CurrentLine, 0);
}

struct FormCase {
  const char* keys;
  int rows, cols;
  Elements elements;
};

// g + puts each real part next to its imaginary part, and f + undoes that. MATRIX 2 keeps the rows
// and doubles the columns, laying out [Re -Im; Im Re]; MATRIX 3 goes back to the left half.
TEST_F(MatrixArithmeticTest, ComplexStorageForms) {
  // The partitioned [1 2; 3 4]: real parts 1 2, imaginary parts 3 4.
  const FormCase cases[] = {
      {"g +", 1, 4, {1, 3, 2, 4}},
      {"g + f +", 2, 2, {1, 2, 3, 4}},
      {"f CHS 2", 2, 4, {1, 2, -3, -4, 3, 4, 1, 2}},
      {"f CHS 2 f CHS 3", 2, 2, {1, 2, 3, 4}},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.keys);
    Fresh();
    M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
    // Nines behind the four elements make leftovers visible: the loop at the end wants zeros past
    // the new size.
    for (int i = 4; i < kMatrixCapacity; ++i) M().Matrices[kA].elements[i] = 9.0;
    Keys(std::string("RCL CHS SQRT ") + c.keys);
    ExpectMatrix(kA, c.rows, c.cols, c.elements);
    EXPECT_EQ(M().X.tag, kTagMatrix);
    const MatrixBlock& a = M().Matrices[kA];
    for (int i = a.rows * a.cols; i < kMatrixCapacity; ++i) EXPECT_EQ(a.elements[i], 0.0) << i;
  }
}

TEST_F(MatrixArithmeticTest, BlockFormMustFitIn64Elements) {
  // MATRIX 2 doubles only the columns: 4 x 10 is 40 elements, while 6 x 12 would be 72.
  M().Matrices[kA] = MatrixOf(4, 5, {});
  Keys("RCL CHS SQRT f CHS 2");
  EXPECT_EQ(M().Matrices[kA].cols, 10);
  M().Matrices[kB] = MatrixOf(6, 6, {});
  Keys("RCL CHS EXP f CHS 2");
  EXPECT_EQ(Display(), "ERROR 11");
  EXPECT_EQ(M().Matrices[kB].cols, 6);
}

TEST_F(MatrixArithmeticTest, ProductsRoundAndFlagOverflow) {
  M().Matrices[kA] = MatrixOf(1, 2, {9e99, 1});
  // 9e99 * 10 exceeds the range, so that element is held at the largest value and the flag is set;
  // the other element is still computed.
  Keys("f EEX EXP RCL CHS SQRT 10 *");
  EXPECT_EQ(M().Matrices[kB].elements[0], 9.999999999e99);
  EXPECT_EQ(M().Matrices[kB].elements[1], 10.0);
  EXPECT_TRUE(Flag(kFlagOverflow));
}

// The product and MATRIX 5 results take a shape their operands do not
// bound: 64 x 1 times 1 x 64 would be 4096 elements.
TEST(MatrixProductShape, ResultsLargerThanABlockAreRefused) {
  MatrixBlock blocks[kMatrixCount];
  blocks[kA] = MatrixOf(64, 1, {});
  blocks[kB] = MatrixOf(1, 64, {});
  blocks[kC] = MatrixOf(8, 8, {});
  EXPECT_EQ(MatrixMultiply(blocks, kC, MakeDescriptor(kA), MakeDescriptor(kB)).status,
            kErrorMatrixArgument);
  EXPECT_EQ(TransposeTimes(blocks, kC, MakeDescriptor(kB), MakeDescriptor(kB)).status,
            kErrorMatrixArgument);
  // The other order is fine: 64 products sum into a single element, and the outcome's block takes
  // that shape, not the 8 x 8 of C.
  const MatrixOutcome inner = MatrixMultiply(blocks, kC, MakeDescriptor(kB), MakeDescriptor(kA));
  EXPECT_EQ(inner.status, kStatusOk);
  EXPECT_EQ(inner.block.rows, 1);
  EXPECT_EQ(inner.block.cols, 1);
  // Refused on two counts: one column meets eight rows, and RESULT is the right operand.
  const MatrixOutcome square =
      MatrixMultiply(blocks, kC, MakeDescriptor(kA), MakeDescriptor(kC));  // 64 x 1 by 8 x 8
  EXPECT_EQ(square.status, kErrorMatrixArgument);
}

TEST(MatrixResultBlock, ElementsPastTheNewSizeKeepTheirValues) {
  MatrixBlock blocks[kMatrixCount];
  blocks[kA] = MatrixOf(1, 2, {1, 2});
  blocks[kB] = MatrixOf(2, 2, {5, 6, 7, 8});
  blocks[kB].pivots[0] = 1;
  // The outcome builds on the old RESULT block B. Only the 1 x 2 result is written, so the 7
  // behind it and the pivot stay.
  const MatrixOutcome r = MatrixAdd(blocks, kB, MakeDescriptor(kA), MakeNumber(1));
  ASSERT_EQ(r.status, kStatusOk);
  EXPECT_EQ(r.target, kB);
  EXPECT_EQ(ElementsOf(r.block), (Elements{2, 3}));
  EXPECT_EQ(r.block.elements[2], 7.0);
  EXPECT_EQ(r.block.pivots[0], 1);
}

}  // namespace
}  // namespace quillix::testing
