// Matrix storage and element access: DIM, descriptors, RESULT, STO and RCL
// MATRIX, elements through R0/R1, explicit indices and RI, the USER-mode
// index advance with its program skip, and the bounds of a block.
#include "matrix/matrix_storage.h"

#include <vector>

#include "calculator_fixture.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/step_code.h"
#include "keys/keys.h"
#include "matrix/element_access.h"
#include "matrix_helpers.h"

namespace quillix::testing {
namespace {

using MatrixStorageTest = CalculatorTest;

using Elements = std::vector<double>;

constexpr int kA = 0;
constexpr int kB = 1;
constexpr int kC = 2;

// [1 2 3; 4 5 6] keyed into A element by element in USER mode.
constexpr const char* kKeyA23 =
    "2 ENTER 3 f SIN SQRT f CHS 1 f RCL "
    "1 STO SQRT 2 STO SQRT 3 STO SQRT 4 STO SQRT 5 STO SQRT 6 STO SQRT f RCL";

// Element access without explicit indices reads the row from R0 and the column from R1. Doubles
// let the tests pass fractions, signs and 1e99.
void SetIndices(MachineState& m, double row, double column) {
  m.Registers[0] = MakeNumber(row);
  m.Registers[1] = MakeNumber(column);
}

TEST_F(MatrixStorageTest, DimensionsAreSetAndRecalledWithoutMovingTheStack) {
  // f SIN SQRT is DIM A, with the rows in Y and the columns in X. The recall pushes both values,
  // so the old 3 and 2 move up to Z and T.
  Keys("2 ENTER 3 f SIN SQRT");
  EXPECT_EQ(M().Matrices[kA].rows, 2);
  EXPECT_EQ(M().Matrices[kA].cols, 3);
  EXPECT_EQ(M().X.re, 3.0);
  EXPECT_EQ(M().Y.re, 2.0);
  Keys("RCL SIN SQRT");
  EXPECT_EQ(M().X.re, 3.0);
  EXPECT_EQ(M().Y.re, 2.0);
  EXPECT_EQ(M().Z.re, 3.0);
  EXPECT_EQ(M().T.re, 2.0);
}

struct DimensionCase {
  const char* keys;  // Y ENTER X
  int rows;          // -1: "ERROR 10", A keeps its 2 x 2
  int cols;
};

TEST_F(MatrixStorageTest, DimensionTakesMagnitudesAndRefusesMoreThan64Elements) {
  // Signs and fractions are dropped, so -2.9 by 3.5 gives 2 x 3 and 0.5 by 9 has no rows. A zero
  // in either place gives 0 x 0, even beside 1e99. The limit must be judged before any conversion,
  // as 1e99 fits no int.
  const DimensionCase cases[] = {
      {"2 ENTER 3", 2, 3},         {"0 ENTER 5", 0, 0},
      {"5 ENTER 0", 0, 0},         {"8 ENTER 8", 8, 8},
      {"64 ENTER 1", 64, 1},       {"1 ENTER 64", 1, 64},
      {"2.9 CHS ENTER 3.5", 2, 3}, {"1 EEX 99 ENTER 0", 0, 0},
      {"8 ENTER 9", -1, 0},        {"65 ENTER 1", -1, 0},
      {"1 ENTER 65", -1, 0},       {"1 EEX 99 ENTER 1", -1, 0},
      {"0.5 ENTER 9", 0, 0},       {"1 EEX 99 ENTER 1 EEX 99", -1, 0},
  };
  for (const DimensionCase& c : cases) {
    SCOPED_TRACE(c.keys);
    session = std::make_unique<BatchSession>();
    M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
    Keys(std::string(c.keys) + " f SIN SQRT");
    const MatrixBlock& a = M().Matrices[kA];
    if (c.rows < 0) {
      EXPECT_EQ(Display(), "ERROR 10");
      EXPECT_EQ(ElementsOf(a), (Elements{1, 2, 3, 4}));
      continue;
    }
    EXPECT_EQ(a.rows, c.rows);
    EXPECT_EQ(a.cols, c.cols);
    // A smaller or empty size must not leave old numbers behind, or a later DIM would bring them
    // back.
    for (int i = a.rows * a.cols; i < kMatrixCapacity; ++i) EXPECT_EQ(a.elements[i], 0.0) << i;
  }
}

TEST_F(MatrixStorageTest, RedimensioningRearrangesTheStoredNumbers) {
  Keys(kKeyA23);
  EXPECT_EQ(ElementsOf(M().Matrices[kA]), (Elements{1, 2, 3, 4, 5, 6}));
  // Only the shape changes, not the storage order, so A is now [1 2; 3 4; 5 6].
  Keys("3 ENTER 2 f SIN SQRT");
  EXPECT_EQ(M().Matrices[kA].rows, 3);
  EXPECT_EQ(ElementsOf(M().Matrices[kA]), (Elements{1, 2, 3, 4, 5, 6}));
  Keys("2 ENTER f SIN SQRT");
  EXPECT_EQ(ElementsOf(M().Matrices[kA]), (Elements{1, 2, 3, 4}));
  Keys("2 ENTER 3 f SIN SQRT");
  EXPECT_EQ(ElementsOf(M().Matrices[kA]), (Elements{1, 2, 3, 4, 0, 0}));
}

TEST_F(MatrixStorageTest, UserModeStoresWalkTheMatrixAndWrapToTheFirstElement) {
  // ENTER copies the 2, which makes A 2 x 2. f CHS 1 sets R0 and R1 to 1, and f RCL turns USER
  // mode on.
  Keys("2 ENTER f SIN SQRT f CHS 1 f RCL");
  // These are R0 and R1 after each store, not before it: the first store goes to A(1, 1) and
  // leaves 1, 2.
  const double expected[][2] = {{1, 2}, {2, 1}, {2, 2}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    Keys(std::to_string(i + 1) + " STO SQRT");
    EXPECT_EQ(M().Registers[0].re, expected[i][0]) << i;
    EXPECT_EQ(M().Registers[1].re, expected[i][1]) << i;
  }
  EXPECT_EQ(ElementsOf(M().Matrices[kA]), (Elements{1, 2, 3, 4}));
  EXPECT_EQ(M().X.re, 4.0);            // STO leaves X
  EXPECT_EQ(M().Mode.CurrentLine, 0);  // from the keyboard nothing is skipped
  Keys("f RCL 9 STO SQRT");
  EXPECT_EQ(M().Registers[1].re, 1.0);  // without USER mode the indices stay
}

struct AdvanceCase {
  double r0, r1;  // before, on a 2 x 3 matrix
  double nextR0, nextR1;
  StatusCode status;
};

TEST(MatrixIndexAdvance, MovesInRowOrderKeepingSigns) {
  const MatrixBlock b = MatrixOf(2, 3, {});
  // Past the last column the column returns to 1 and the row moves on, each keeping its own sign:
  // -1, -3 becomes -2, -1. A fraction survives a plain step, 2.25 becoming 3.25. kStatusSkip marks
  // the return from the last element to the first.
  const AdvanceCase cases[] = {
      {1, 1, 1, 2, kStatusOk},     {1, 3, 2, 1, kStatusOk},           {2, 2, 2, 3, kStatusOk},
      {2, 3, 1, 1, kStatusSkip},   {-1, -3, -2, -1, kStatusOk},       {-2, -3, -1, -1, kStatusSkip},
      {2, -3, 1, -1, kStatusSkip}, {1.5, 2.25, 1.5, 3.25, kStatusOk},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r0 << ", " << c.r1);
    const IndexAdvance next = AdvanceIndices(b, c.r0, c.r1);
    EXPECT_EQ(next.r0, c.nextR0);
    EXPECT_EQ(next.r1, c.nextR1);
    EXPECT_EQ(next.status, c.status);
  }
  const IndexAdvance square = AdvanceIndices(MatrixOf(2, 2, {}), -1, -2);
  EXPECT_EQ(square.r0, -2.0);
  EXPECT_EQ(square.r1, -1.0);
}

// u STO and u RCL exist only as program steps; the tests make the step's
// prefix pending and release the letter key as the step replay would.
class UserStepTest : public CalculatorTest {
 protected:
  void SetUp() override {
    for (int i = 0; i < 5; ++i) AppendStep(M(), DigitLabelCode(i, 0));
    M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
  }
  void Step(int prefix, int line, double row, double column) {
    GoToLine(M(), line);
    SetIndices(M(), row, column);
    M().Mode.PrefixState = prefix;
    Keys("SQRT");
  }
};

TEST_F(UserStepTest, RecallAtTheLastElementSkipsTheNextLine) {
  Step(kPrefixUserRcl, 2, 2, 2);
  EXPECT_EQ(M().X.re, 4.0);
  EXPECT_EQ(M().Mode.CurrentLine, 3);  // the run's own advance makes it two lines
  EXPECT_EQ(M().Registers[0].re, 1.0);
  EXPECT_EQ(M().Registers[1].re, 1.0);
  Step(kPrefixUserRcl, 2, 1, 2);
  EXPECT_EQ(M().X.re, 2.0);
  EXPECT_EQ(M().Y.re, 4.0);  // RCL lifts
  EXPECT_EQ(M().Mode.CurrentLine, 2);
  EXPECT_EQ(M().Registers[0].re, 2.0);
  EXPECT_EQ(M().Registers[1].re, 1.0);
}

TEST_F(UserStepTest, StoreAtTheLastElementSkipsAndWrapsThroughLineZero) {
  Keys("9");
  Step(kPrefixUserSto, 5, 2, 2);
  EXPECT_EQ(M().Matrices[kA].elements[3], 9.0);
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  Step(kPrefixUserSto, 4, 2, 1);
  EXPECT_EQ(M().Matrices[kA].elements[2], 9.0);
  EXPECT_EQ(M().Mode.CurrentLine, 4);
}

TEST_F(UserStepTest, PlainStepsOfARunningProgramDoNotAdvance) {
  // USER mode alone isn't enough while a program runs: the plain RCL prefix reads A(1, 1) and
  // leaves R1 at 1, since only the u form of the step advances.
  M().Mode.UserMode = 1;
  M().Work.ProgramRunning = true;
  SetIndices(M(), 1, 1);
  M().Mode.PrefixState = kPrefixRcl;
  // The handler is called directly, so the pressed cell must be set here for it to know the
  // letter.
  M().Work.CurrentCell = KeyCellId{9, 0};  // the letter A
  SqrtKey(M());                            // the dispatcher would take a tap as a stop request
  M().Work.ProgramRunning = false;
  EXPECT_EQ(M().X.re, 1.0);
  EXPECT_EQ(M().Registers[1].re, 1.0);
}

struct IndexErrorCase {
  double row, column;
};

TEST_F(MatrixStorageTest, IndicesOutsideTheMatrixAreError3AndChangeNothing) {
  // Indices are cut to whole numbers by magnitude, so 0.9 counts as 0 and -3 as 3, both outside 2
  // x 2.
  const IndexErrorCase cases[] = {{0, 1}, {1, 0}, {3, 1}, {1, 3}, {0.9, 1}, {-3, 2}, {1e99, 1}};
  for (const IndexErrorCase& c : cases) {
    for (const char* keys : {"STO SQRT", "RCL SQRT", "f 4 SQRT", "STO + SQRT", "RCL / SQRT"}) {
      SCOPED_TRACE(::testing::Message() << keys << " at " << c.row << ", " << c.column);
      session = std::make_unique<BatchSession>();
      M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
      SetIndices(M(), c.row, c.column);
      // Two known values on the stack show that a failed recall neither lifts it nor replaces X.
      Keys(std::string("7 ENTER 8 ") + keys);
      EXPECT_EQ(Display(), "ERROR 3");
      EXPECT_EQ(ElementsOf(M().Matrices[kA]), (Elements{1, 2, 3, 4}));
      EXPECT_EQ(M().X.re, 8.0);
      EXPECT_EQ(M().Y.re, 7.0);
    }
  }
}

TEST_F(MatrixStorageTest, NegativeIndicesCountByTheirMagnitude) {
  M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
  SetIndices(M(), -2.7, -1.2);
  Keys("RCL SQRT");
  EXPECT_EQ(M().X.re, 3.0);
}

struct ElementArithmeticCase {
  const char* keys;  // with A(1, 1) = 6 and X = 3
  double element;
  double x;
};

TEST_F(MatrixStorageTest, StoreAndRecallArithmeticOnAnElement) {
  // STO arithmetic puts the element first, RCL arithmetic puts X first: 6 / 3 = 2 goes into A,
  // while 3 / 6 = 0.5 goes into X. An f before the letter changes nothing.
  const ElementArithmeticCase cases[] = {
      {"STO SQRT", 3, 3},    {"STO + SQRT", 9, 3},   {"STO - SQRT", 3, 3}, {"STO * SQRT", 18, 3},
      {"STO / SQRT", 2, 3},  {"RCL SQRT", 6, 6},     {"RCL + SQRT", 6, 9}, {"RCL - SQRT", 6, -3},
      {"RCL * SQRT", 6, 18}, {"RCL / SQRT", 6, 0.5}, {"STO f SQRT", 3, 3}, {"RCL f SQRT", 6, 6},
  };
  for (const ElementArithmeticCase& c : cases) {
    SCOPED_TRACE(c.keys);
    session = std::make_unique<BatchSession>();
    M().Matrices[kA] = MatrixOf(1, 2, {6, 5});
    M().Matrices[kA].decomposed = 1;
    M().Mode.UserMode = 1;
    SetIndices(M(), 1, 1);
    Keys(std::string("3 ") + c.keys);
    EXPECT_EQ(M().Matrices[kA].elements[0], c.element);
    EXPECT_EQ(M().X.re, c.x);
    EXPECT_EQ(M().X.tag, kTagNumber);
    // No operator sign in the keys means a plain access, which in USER mode steps R1 from 1 to 2
    // on this 1 x 2 matrix.
    const bool plain = std::string(c.keys).find_first_of("+-*/") == std::string::npos;
    EXPECT_EQ(M().Registers[1].re, plain ? 2.0 : 1.0);  // only plain STO and RCL advance
    // A store changes an element, so the numbers no longer count as a decomposition; a recall
    // leaves the flag.
    EXPECT_EQ(M().Matrices[kA].decomposed, c.keys[0] == 'S' ? 0 : 1);
  }
}

// Dividing by a zero X or by the zero element of B is ERROR 0. A descriptor in X can neither join
// element arithmetic nor be exchanged into an element, which is ERROR 1.
TEST_F(MatrixStorageTest, ElementArithmeticErrors) {
  const struct {
    const char* keys;
    const char* message;
  } cases[] = {
      {"0 STO / SQRT", "ERROR 0"},
      {"0 STO / EXP", "ERROR 0"},
      {"5 RCL / EXP", "ERROR 0"},
      {"RCL CHS 1/X STO + SQRT", "ERROR 1"},
      {"RCL CHS 1/X RCL * SQRT", "ERROR 1"},
      {"RCL CHS 1/X f 4 SQRT", "ERROR 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    session = std::make_unique<BatchSession>();
    M().Matrices[kA] = MatrixOf(1, 1, {6});
    M().Matrices[kB] = MatrixOf(1, 1, {0});
    SetIndices(M(), 1, 1);
    Keys(c.keys);
    EXPECT_EQ(Display(), c.message);
    EXPECT_EQ(M().Matrices[kA].elements[0], 6.0);
    EXPECT_EQ(M().Matrices[kB].elements[0], 0.0);
  }
}

TEST_F(MatrixStorageTest, ExplicitIndicesInYAndX) {
  M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
  M().Matrices[kA].decomposed = 1;
  // The value waits in Z, the row in Y and the column in X: 7 goes to row 2, column 1. Both
  // indices are then dropped, leaving 7 over 9.
  Keys("9 ENTER 7 ENTER 2 ENTER 1 STO g SQRT");
  EXPECT_EQ(ElementsOf(M().Matrices[kA]), (Elements{1, 2, 7, 4}));
  EXPECT_EQ(M().Matrices[kA].decomposed, 0);
  EXPECT_EQ(M().X.re, 7.0);  // the stack dropped twice
  EXPECT_EQ(M().Y.re, 9.0);
  Keys("1 ENTER 2 RCL g SQRT");
  EXPECT_EQ(M().X.re, 2.0);
  EXPECT_EQ(M().Y.re, 7.0);  // dropped once
  Keys("5 ENTER 3 ENTER 1 STO g SQRT");
  EXPECT_EQ(Display(), "ERROR 3");
  EXPECT_EQ(ElementsOf(M().Matrices[kA]), (Elements{1, 2, 7, 4}));
  EXPECT_EQ(M().X.re, 1.0);
  EXPECT_EQ(DisplayAfter("1 ENTER 0 RCL g SQRT"), "ERROR 3");
}

TEST_F(MatrixStorageTest, ExchangeSwapsXWithTheElement) {
  M().Matrices[kA] = MatrixOf(1, 2, {6, 5});
  M().Matrices[kA].decomposed = 1;
  SetIndices(M(), 1, 2);
  Keys("8 f 4 SQRT");
  EXPECT_EQ(M().X.re, 5.0);
  EXPECT_EQ(M().Matrices[kA].elements[1], 8.0);
  EXPECT_EQ(M().Matrices[kA].decomposed, 0);
  EXPECT_EQ(M().Registers[1].re, 2.0);
}

TEST_F(MatrixStorageTest, StoreMatrixCopiesADescriptorOrFillsWithANumber) {
  // Decomposed elements mean little without their pivots and parity, so the copy has to carry
  // these along.
  MatrixBlock a = MatrixOf(2, 2, {2, 4, 0.5, 1e-50});
  a.decomposed = 1;
  a.pivots[0] = 1;
  a.pivots[1] = 1;
  a.parity = -1.0;
  M().Matrices[kA] = a;
  // Eight nines make B longer than A, so that the end of the copy after four elements can be seen.
  M().Matrices[kB] = MatrixOf(1, 8, {9, 9, 9, 9, 9, 9, 9, 9});
  Keys("RCL CHS SQRT STO CHS EXP");
  const MatrixBlock& b = M().Matrices[kB];
  EXPECT_EQ(b.rows, 2);
  EXPECT_EQ(b.decomposed, 1);
  EXPECT_EQ(b.pivots[0], 1);
  EXPECT_EQ(b.parity, -1.0);
  EXPECT_EQ(ElementsOf(b), (Elements{2, 4, 0.5, 1e-50}));
  EXPECT_EQ(b.elements[4], 9.0);  // past the copied size nothing changes
  EXPECT_EQ(Display(), "A - -      2     2");
  Keys("2.5 STO CHS SQRT");
  EXPECT_EQ(ElementsOf(M().Matrices[kA]), (Elements{2.5, 2.5, 2.5, 2.5}));
  EXPECT_EQ(M().Matrices[kA].decomposed, 0);
}

TEST_F(MatrixStorageTest, DescriptorsShowLetterAndDimensions) {
  M().Matrices[kC] = MatrixOf(3, 4, {});
  Keys("RCL CHS 10^X");
  EXPECT_EQ(Display(), "C          3     4");
  // The text follows the block, not the moment of recall: the flag set now shows as two dashes
  // after the next key.
  M().Matrices[kC].decomposed = 1;
  Keys("ENTER");
  EXPECT_EQ(Display(), "C - -      3     4");
  Keys("RCL EEX");
  EXPECT_EQ(Display(), "A          0     0");
}

TEST_F(MatrixStorageTest, IndexRegisterNamesAMatrix) {
  M().Matrices[kC] = MatrixOf(2, 2, {1, 2, 3, 4});
  // With a descriptor of C in RI, STO and RCL with COS reach its elements, and SIN TAN sets or
  // recalls its size.
  M().Registers[kRegisterI] = MakeDescriptor(kC);
  SetIndices(M(), 2, 1);
  Keys("8 STO COS");
  EXPECT_EQ(M().Matrices[kC].elements[2], 8.0);
  Keys("RCL + COS");
  EXPECT_EQ(M().X.re, 16.0);
  Keys("1 ENTER 2 RCL g COS");
  EXPECT_EQ(M().X.re, 2.0);
  Keys("3 ENTER 2 f SIN TAN RCL SIN TAN");
  EXPECT_EQ(M().Matrices[kC].rows, 3);
  EXPECT_EQ(M().X.re, 2.0);
  EXPECT_EQ(M().Y.re, 3.0);
  Keys("4 ENTER 4 f SIN COS");  // DIM (i) does nothing
  EXPECT_EQ(M().Matrices[kC].rows, 3);
  EXPECT_EQ(M().Mode.PrefixState, 0);
  Keys("RCL SIN COS");
  EXPECT_EQ(M().X.re, 65.0);

  // 2 is also the index of C, so only the tag tells this number from a descriptor, and DIM must
  // refuse it.
  M().Registers[kRegisterI] = MakeNumber(2.0);
  for (const char* keys : {"f SIN TAN", "RCL SIN TAN"}) {
    SCOPED_TRACE(keys);
    Keys(std::string("1 ENTER 1 ") + keys);
    EXPECT_EQ(Display(), "ERROR 11");
    EXPECT_EQ(M().Matrices[kC].rows, 3);
    // Removes the message, which would otherwise swallow the first key of the next round.
    Keys("ENTER");
  }
  Keys("RCL SIN COS");
  EXPECT_EQ(M().X.re, 65.0);
}

TEST_F(MatrixStorageTest, ResultDesignation) {
  Keys("f EEX 10^X");
  EXPECT_EQ(M().Mode.ResultMatrix, kC);
  Keys("RCL EEX");
  EXPECT_EQ(Display(), "C          0     0");
  // STO EEX takes the descriptor from X instead of a letter, and a number there leaves the earlier
  // choice in force.
  Keys("RCL CHS EXP STO EEX");
  EXPECT_EQ(M().Mode.ResultMatrix, kB);
  Keys("7 STO EEX");
  EXPECT_EQ(Display(), "ERROR 11");
  EXPECT_EQ(M().Mode.ResultMatrix, kB);
}

// A block from a damaged state file may claim any dimensions; element access
// still never reaches past its 64 elements.
TEST_F(MatrixStorageTest, ImpossibleDimensionsAreNeverIndexed) {
  // Each shape claims more than 64 elements or none. With 9 x 9, row 8, column 8 is within the
  // claimed size but would be index 7 * 9 + 7 = 70.
  const int shapes[][2] = {{100, 100}, {65, 1}, {9, 9}, {-2, 3}, {0, 5}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(::testing::Message() << shape[0] << " x " << shape[1]);
    session = std::make_unique<BatchSession>();
    M().Matrices[kA].rows = shape[0];
    M().Matrices[kA].cols = shape[1];
    for (const char* keys : {"STO SQRT", "RCL SQRT", "f 4 SQRT"}) {
      SetIndices(M(), 8, 8);
      Keys(std::string("5 ") + keys);
      EXPECT_EQ(Display(), "ERROR 3") << keys;
      Keys("ENTER");
    }
    // Row 8, column 1 of a 65 x 1 block would be index 7, inside the storage, yet it is refused:
    // the shape as a whole is rejected, not just the far elements.
    Keys("8 ENTER 8 ENTER 1 STO g SQRT");
    EXPECT_EQ(Display(), "ERROR 3");
  }
}

}  // namespace
}  // namespace quillix::testing
