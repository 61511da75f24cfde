// What a held key shows: element and result previews, the two peeks, the SST
// line previews, the hold timeout and the release after it, driven as a
// script would drive them with down:KEY, wait:MS and up.
#include <string>

#include "calculator_fixture.h"
#include "core/state.h"
#include "keys/key_previews.h"
#include "matrix_helpers.h"
#include "shell/face/layout.h"

namespace quillix::testing {
namespace {

constexpr int kA = 0;
constexpr int kB = 1;
constexpr int kC = 2;

// Tests that loop over cases replace the session inherited from CalculatorTest, so no timer,
// register or pending prefix of one case reaches the next.
class KeyPreviewTest : public CalculatorTest {
 protected:
  // A is 2 x 3 with a 5 in row 2, column 3; the rest of A and of the
  // registers is 0.
  void ElementFixture(std::string_view rowThenColumn) {
    // The session is replaced before the matrix is stored; in the other order the matrix would go
    // with the old session.
    session = std::make_unique<BatchSession>();
    // Elements lie row by row, so row 2, column 3 is index (2 - 1) * 3 + (3 - 1) = 5, the index a
    // later test reads back.
    M().Matrices[kA] = MatrixOf(2, 3, {0, 0, 0, 0, 0, 5});
    Keys(rowThenColumn);
  }
  // The Hold timer runs only for a preview that can turn into "NULL". A stopped timer during a
  // press therefore means either that no preview applied or that the display is a peek.
  bool HoldTimerRunning() { return session->Platform().TimerRunning(TimerId::Hold); }
  // This is the clock of the session's platform, which the script moves, so the tests can compare
  // time differences exactly.
  std::int64_t Now() { return session->Platform().NowMilliseconds(); }
};

TEST_F(KeyPreviewTest, RecallShowsTheElementWhileHeldAndRecallsItOnRelease) {
  // R0 holds the row and R1 the column. Each new number lifts the stack, so the script ends with 7
  // in X and 3 in Y.
  ElementFixture("2 STO 0 3 STO 1 7");
  Keys("RCL down:SQRT");
  EXPECT_EQ(Display(), "A   2,3");
  EXPECT_EQ(M().X.re, 7.0);  // nothing recalled yet
  EXPECT_TRUE(HoldTimerRunning());
  // 2999 ms is one short of the limit, so the release still carries out the recall: the element 5
  // goes to X and lifts the 7 to Y.
  Keys("wait:2999 up");
  EXPECT_FALSE(HoldTimerRunning());
  EXPECT_EQ(M().X.re, 5.0);
  EXPECT_EQ(M().Y.re, 7.0);
  EXPECT_EQ(Display(), "5.0000");
}

TEST_F(KeyPreviewTest, IndicesOutsideTheMatrixShowNothingAndNeverTurnIntoNull) {
  // A has rows 1 to 2 and columns 1 to 3. The cases ask for column 4, row 3 and row 0, each one
  // step outside.
  const char* fixtures[] = {"2 STO 0 4 STO 1 7", "3 STO 0 1 STO 1 7", "0 STO 0 1 STO 1 7"};
  for (const char* keys : fixtures) {
    SCOPED_TRACE(keys);
    ElementFixture(keys);
    Keys("RCL down:SQRT");
    EXPECT_EQ(Display(), "7");  // the 7 being keyed, untouched
    EXPECT_FALSE(HoldTimerRunning());
    // The wait goes past the 3000 ms limit, so a hold timer started by mistake would show up here
    // as "NULL" or as the expired flag.
    Keys("wait:4000");
    EXPECT_EQ(Display(), "7");
    EXPECT_FALSE(M().Work.HoldExpired);
  }
}

TEST_F(KeyPreviewTest, HeldThreeSecondsTurnsIntoNullAndTheReleaseRecallsNothing) {
  ElementFixture("2 STO 0 3 STO 1 7");
  // Exactly 3000 ms is enough; the first test stops one millisecond earlier and still recalls.
  Keys("RCL down:SQRT wait:3000");
  EXPECT_EQ(Display(), "NULL");
  // The RCL prefix is still pending while "NULL" is shown. The release clears it, as the last
  // check requires.
  EXPECT_EQ(M().Mode.PrefixState, 16);
  // The time is read before the release because the release itself spends the second during which
  // "NULL" stays visible.
  const std::int64_t releasedAt = Now();
  Keys("up");
  EXPECT_EQ(Now() - releasedAt, 1000);  // the display held for a second
  EXPECT_EQ(Display(), "7.0000");
  EXPECT_EQ(M().X.re, 7.0);
  EXPECT_EQ(M().Y.re, 3.0);  // no lift: nothing was recalled
  EXPECT_EQ(M().Mode.PrefixState, 0);
}

// Before the mend the flag of the "NULL" outlived its press, and every later
// store into an element that showed no preview of its own was refused: STO
// arithmetic from the keyboard, any STO from a program.
TEST_F(KeyPreviewTest, AStoreAfterANullReachesTheElement) {
  const struct {
    const char* keys;
    double element;
  } cases[] = {
      {"9 STO + SQRT", 14.0},
      {"g R/S STO SQRT g R/S GTO CHS 0 0 0 9 R/S", 9.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ElementFixture("2 STO 0 3 STO 1");
    // 3500 ms is past the limit, so this press ends as "NULL" and recalls nothing. The store that
    // follows must not be affected by it.
    Keys("RCL down:SQRT wait:3500 up");
    Keys(c.keys);
    EXPECT_EQ(M().Matrices[kA].elements[5], c.element);
  }
}

TEST_F(KeyPreviewTest, ElementPreviewsOfEveryAddressingForm) {
  // The forms differ in where the indices come from: R0 and R1 by default, Y and X after g. The
  // letter key names the matrix itself, while COS takes it from a descriptor stored with STO TAN.
  // The fraction and the sign of an index are dropped, so 2.9 and -2 both mean row 2.
  const struct {
    const char* setup;  // A is 2 x 3
    const char* held;
    // When no element can be addressed, this is simply the number being keyed. "1 ENTER 5" asks
    // for column 5 of 3, so the display stays at "5".
    const char* shown;
  } cases[] = {
      {"2.9 STO 0 3 STO 1", "RCL down:SQRT", "A   2,3"},  // integer part of R0
      {"2 CHS STO 0 1 STO 1", "STO down:SQRT", "A   2,1"},
      {"1 STO 0 2 STO 1", "RCL f down:SQRT", "A   1,2"},
      {"1 STO 0 2 STO 1", "STO f down:SQRT", "A   1,2"},
      {"1 STO 0 2 STO 1", "f 4 down:SQRT", "A   1,2"},
      {"2 ENTER 3", "RCL g down:SQRT", "A   2,3"},  // row in Y, column in X
      {"1 ENTER 2", "STO g down:SQRT", "A   1,2"},
      {"1 ENTER 5", "RCL g down:SQRT", "5"},       // column 5 of 3
      {"RCL CHS SQRT 2", "RCL g down:SQRT", "2"},  // Y holds a descriptor
      {"RCL CHS SQRT STO TAN 2 STO 0 3 STO 1 0", "RCL down:COS", "A   2,3"},  // RI names A
      {"RCL CHS SQRT STO TAN 1 ENTER 2", "STO g down:COS", "A   1,2"},
      {"1 STO TAN 2 STO 0 3 STO 1 0", "RCL down:COS", "0"},  // RI a number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " | " + c.held);
    ElementFixture(c.setup);
    Keys(c.held);
    EXPECT_EQ(Display(), c.shown);
  }
}

TEST_F(KeyPreviewTest, EachLetterKeyNamesItsMatrix) {
  // The order must follow the matrix indices, because the loop counter picks the key, the matrix
  // and the letter expected on the display.
  const char* keys[] = {"SQRT", "EXP", "10^X", "Y^X", "1/X"};
  for (int letter = 0; letter < 5; ++letter) {
    SCOPED_TRACE(keys[letter]);
    session = std::make_unique<BatchSession>();
    M().Matrices[letter] = MatrixOf(1, 1, {4});
    // One keyed 1 is stored in both R0 and R1, which addresses the only element of a 1 x 1 matrix.
    Keys(std::string("1 STO 0 STO 1 RCL down:") + keys[letter]);
    EXPECT_EQ(Display(), std::string(1, static_cast<char>('A' + letter)) + "   1,1");
  }
}

TEST_F(KeyPreviewTest, MantissaPeekShowsTenDigitsAndXReturnsASecondAfterRelease) {
  Keys("123.456 CHS f down:<-");
  // The peek drops the sign and the decimal point and pads to ten digits, so -123.456 gives
  // 1234560000.
  EXPECT_EQ(Display(), "1234560000");
  EXPECT_FALSE(HoldTimerRunning());  // a peek never turns into "NULL"
  const std::int64_t releasedAt = Now();
  Keys("up");
  EXPECT_EQ(Now() - releasedAt, 1000);
  EXPECT_EQ(Display(), "-123.4560");
  EXPECT_EQ(M().X.re, -123.456);
}

TEST_F(KeyPreviewTest, MantissaPeekNeedsTheFKeyJustBefore) {
  // Only the absence of the mantissa digits is checked here, not what <- shows instead.
  Keys("123.456 f 5 down:<-");  // f 5 is DSE: the f is gone
  EXPECT_NE(Display(), "1234560000");
  Keys("up");
  Keys("4 EEX 5 0 f down:<-");
  EXPECT_EQ(Display(), "4000000000");  // the entry ends first; no exponent shown
}

TEST_F(KeyPreviewTest, ImaginaryPeekInComplexModeOnly) {
  // f TAN joins Y and X into 1 + 2i, so the held key shows the imaginary part 2 and the release
  // brings back the real part 1. X itself keeps both parts.
  Keys("1 ENTER 2 f TAN f down:COS");
  EXPECT_EQ(Display(), "2.0000");
  Keys("up");
  EXPECT_EQ(Display(), "1.0000");
  EXPECT_EQ(M().X.im, 2.0);
  Keys("g 5 8 f down:COS");  // CF 8: real mode
  EXPECT_EQ(Display(), "1.0000");
}

TEST_F(KeyPreviewTest, SumShowsTheResultMatrixAsItIsBeforeTheAddition) {
  session = std::make_unique<BatchSession>();
  M().Matrices[kA] = MatrixOf(2, 3, {1, 2, 3, 4, 5, 6});
  M().Matrices[kB] = MatrixOf(2, 2, {1, 2, 3, 4});
  M().Matrices[kC] = MatrixOf(1, 1, {0});
  // f EEX 10^X makes C the result matrix. A has 3 columns and B has 2, so the sum is impossible
  // and its error appears only at the release.
  Keys("f EEX 10^X RCL CHS SQRT RCL CHS EXP down:+");
  EXPECT_EQ(Display(), "B          2     2");  // columns differ: the descriptor stays
  EXPECT_FALSE(HoldTimerRunning());
  Keys("up");
  EXPECT_EQ(Display(), "ERROR 11");

  M().Matrices[kB] = MatrixOf(2, 3, {1, 1, 1, 1, 1, 1});
  // The first <- only clears the error message. With B now 2 x 3 the sum is possible, and the held
  // key shows C with the 1 x 1 shape it has before the release rewrites it.
  Keys("<- RCL CHS SQRT RCL CHS EXP down:+");
  EXPECT_EQ(Display(), "C          1     1");
  EXPECT_TRUE(HoldTimerRunning());
  Keys("up");
  EXPECT_EQ(Display(), "C          2     3");
  EXPECT_EQ(ElementsOf(M().Matrices[kC]), (std::vector<double>{2, 3, 4, 5, 6, 7}));
}

TEST_F(KeyPreviewTest, QuotientOfAMatrixByZeroShowsNothing) {
  session = std::make_unique<BatchSession>();
  M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
  Keys("RCL CHS SQRT 0 down:/");
  EXPECT_EQ(Display(), "0");
  EXPECT_FALSE(HoldTimerRunning());
  Keys("up");
  EXPECT_EQ(Display(), "ERROR 0");
  // The first <- clears the message and the second clears the 0 in X, so 2 takes its place above
  // the descriptor of A.
  Keys("<- <- 2 down:/");  // Y is still A
  EXPECT_EQ(Display(), "A          2     2");
}

TEST_F(KeyPreviewTest, MatrixFunctionsPreviewAfterFMatrix) {
  session = std::make_unique<BatchSession>();
  M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
  M().Matrices[kB] = MatrixOf(2, 2, {1, 0, 0, 1});
  M().Matrices[kC] = MatrixOf(3, 1, {0, 0, 0});
  Keys("f EEX 10^X RCL CHS SQRT RCL CHS EXP f CHS down:5");
  // C still has its 3 x 1 shape while 5 is held. The release stores the 2 x 2 result there, which
  // is the shape the next display shows.
  EXPECT_EQ(Display(), "C          3     1");
  Keys("up f CHS down:6");  // rows(C) 3 is not rows(Y) 2
  EXPECT_EQ(Display(), "C          2     2");
  Keys("up f CHS down:9");
  EXPECT_EQ(Display(), "C          2     2");
}

TEST_F(KeyPreviewTest, NoPreviewInProgramMode) {
  session = std::make_unique<BatchSession>();
  M().Matrices[kA] = MatrixOf(2, 2, {1, 2, 3, 4});
  // R0 and R1 are both 1, a valid element of the 2 x 2 matrix, so in run mode the same press would
  // show a preview.
  Keys("1 STO 0 STO 1 g R/S RCL");
  const std::string line = Display();
  Keys("down:SQRT");
  EXPECT_EQ(Display(), line);
  EXPECT_FALSE(HoldTimerRunning());
}

TEST_F(KeyPreviewTest, SstAtLineZeroShowsLineOneWhileHeld) {
  Keys("g R/S 1 2 + g R/S GTO CHS 0 0 0 5");
  Keys("down:SST");
  EXPECT_EQ(Display(), "001:      1");
  // The press already moves the current line from 0 to 1; the line runs only at the release.
  EXPECT_EQ(M().Mode.CurrentLine, 1);
  EXPECT_TRUE(M().Work.LinePreviewShown);
  Keys("up");
  EXPECT_FALSE(M().Work.LinePreviewShown);
  EXPECT_EQ(Display(), "1");  // line 001 ran: the 5 went up
  EXPECT_EQ(M().Y.re, 5.0);
}

TEST_F(KeyPreviewTest, BackStepShowsThePreviousLineAfterEveryGPrefix) {
  for (const char* prefix : {"g", "RCL g", "STO g"}) {
    SCOPED_TRACE(prefix);
    session = std::make_unique<BatchSession>();
    Keys("g R/S 1 2 + g R/S GTO CHS 0 0 2 7");
    Keys(std::string(prefix) + " down:SST");
    EXPECT_EQ(Display(), "001:      1");
    Keys("up");
    EXPECT_EQ(Display(), "7.0000");
    EXPECT_EQ(M().Mode.CurrentLine, 1);
    EXPECT_FALSE(M().Work.LinePreviewShown);
    EXPECT_EQ(M().Mode.PrefixState, 0);
  }
}

TEST_F(KeyPreviewTest, DownAtAPointHoldsTheKeyUnderIt) {
  ElementFixture("2 STO 0 3 STO 1 7");
  // Column 9, row 0 is the √x key, the same one that down:SQRT names, so the expected displays
  // match those of the named key. The rectangle is doubled to match the scale at which the point
  // is looked up.
  const Rect key = KeyGeometry(kLayoutPortrait, KeyCellId{9, 0})->rect.Scaled(2);
  // The point is in the middle of the key's width but only 2 pixels below its top edge.
  const std::string point = std::to_string(key.x + key.w / 2) + "," + std::to_string(key.y + 2);
  Keys("RCL down:" + point);
  EXPECT_EQ(Display(), "A   2,3");
  Keys("wait:3000");
  EXPECT_EQ(Display(), "NULL");
  Keys("up");
  EXPECT_EQ(M().X.re, 7.0);
  Keys("down:0,0 up");  // a miss presses nothing
  EXPECT_EQ(Display(), "7.0000");
}

TEST_F(KeyPreviewTest, TappingAnotherKeyReleasesTheOneHeld) {
  ElementFixture("2 STO 0 3 STO 1 7");
  // The script has no "up": pressing 4 first completes the held recall. The recalled 5 then moves
  // to Y when the digit starts a new number.
  Keys("RCL down:SQRT 4");  // the recall happens, then 4 is keyed
  EXPECT_EQ(M().Y.re, 5.0);
  EXPECT_EQ(Display(), "4");
}

// One call of ResultPreviewApplies: the operation, the operands in Y and X, the index of the
// result matrix and the expected answer.
struct ResultCase {
  const char* name;
  ResultPreview kind;
  Value y, x;
  int result;
  bool applies;
};

// A 2 x 3, B 3 x 2, C 2 x 2, D 2 x 3, E 0 x 0.
TEST(ResultPreviewApplies, FollowsTheShapeRulesOfEachOperation) {
  // Only the shapes matter to the rules, so the element lists stay empty.
  const MatrixBlock matrices[kMatrixCount] = {MatrixOf(2, 3, {}), MatrixOf(3, 2, {}),
                                              MatrixOf(2, 2, {}), MatrixOf(2, 3, {}),
                                              MatrixOf(0, 0, {})};
  const Value a = MakeDescriptor(0), b = MakeDescriptor(1), c = MakeDescriptor(2),
              d = MakeDescriptor(3), two = MakeNumber(2), zero = MakeNumber(0);
  // A 2 x 3 times a 3 x 2 fits because 3 equals 3, but the result may not be one of the operands,
  // so E (4) passes and B (1) fails. With a number as one operand, the result may be the matrix
  // operand itself. For a system, the rows of Y must equal the order of X. Descriptor 7 names no
  // matrix and must be refused before it is used as an index.
  const ResultCase cases[] = {
      {"inverse of a square", ResultPreview::Inverse, two, c, 4, true},
      {"inverse of a 2 x 3", ResultPreview::Inverse, two, a, 4, false},
      {"inverse of a number", ResultPreview::Inverse, two, two, 4, false},
      {"sum of number and matrix", ResultPreview::Sum, two, a, 0, true},
      {"sum of matrix and number", ResultPreview::Sum, a, two, 0, true},
      {"sum of two numbers", ResultPreview::Sum, two, two, 0, false},
      {"sum of equal columns", ResultPreview::Sum, a, d, 0, true},
      {"sum of different columns", ResultPreview::Sum, a, c, 4, false},
      {"product number x matrix", ResultPreview::Product, two, a, 0, true},
      {"product 2x3 * 3x2 into E", ResultPreview::Product, a, b, 4, true},
      {"product into an operand", ResultPreview::Product, a, b, 1, false},
      {"product of mismatched", ResultPreview::Product, a, d, 4, false},
      {"quotient matrix / number", ResultPreview::Quotient, a, two, 0, true},
      {"quotient matrix / zero", ResultPreview::Quotient, a, zero, 0, false},
      {"quotient number / matrix", ResultPreview::Quotient, two, c, 0, true},
      {"system C \\ A", ResultPreview::Quotient, b, c, 4, false},  // rows(B) 3 is not 2
      {"system into X", ResultPreview::Quotient, c, c, 2, false},
      {"system 2x2 into E", ResultPreview::Quotient, a, c, 4, true},
      {"MATRIX 5 equal rows", ResultPreview::Matrix5, a, c, 4, true},
      {"MATRIX 5 into Y", ResultPreview::Matrix5, a, c, 0, false},
      {"MATRIX 5 different rows", ResultPreview::Matrix5, b, c, 4, false},
      {"MATRIX 6 rows of Y and result differ", ResultPreview::Matrix6, b, a, 2,
       false},  // rows(Y) 3, rows(C) 2
      {"MATRIX 6 fits C", ResultPreview::Matrix6, c, d, 0, true},
      {"MATRIX 6 a number", ResultPreview::Matrix6, two, d, 0, false},
      {"MATRIX 9 square", ResultPreview::Matrix9, two, c, 4, true},
      {"MATRIX 9 not square", ResultPreview::Matrix9, two, b, 4, false},
      {"a descriptor naming nothing", ResultPreview::Sum, two, MakeDescriptor(7), 0, false},
  };
  for (const ResultCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    EXPECT_EQ(ResultPreviewApplies(rc.kind, matrices, rc.result, rc.y, rc.x), rc.applies);
  }
}

}  // namespace
}  // namespace quillix::testing
