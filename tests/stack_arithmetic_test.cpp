// The stack keys, LAST X, the stack-lift rules, real and complex arithmetic,
// register arithmetic and the register exchange.
#include "base/rounding.h"
#include "calculator_fixture.h"

namespace quillix::testing {
namespace {

using StackTest = CalculatorTest;

// Expected real parts after the keys, listed from X upwards, so a row reads in the opposite order
// to the one the numbers are keyed in. Imaginary parts are not compared here.
struct StackCase {
  const char* keys;
  double x, y, z, t, lastX;
};

// Every case starts from T = 1, Z = 2, Y = 3, X = 4 and LAST X = 0.
TEST_F(StackTest, StackOperationsMoveWholeLevels) {
  // Traced for "+ +": 3 + 4 gives X = 7, the levels drop to Y = 2, Z = 1 and T keeps its 1, with
  // LAST X = 4; then 2 + 7 gives X = 9, Y = Z = T = 1 and LAST X = 7. In "g RDN 5 RDN" the roll
  // leaves 1, 4, 3, 2, the 5 pushes the 2 off the top, and RDN carries the 5 round to T.
  const StackCase cases[] = {
      {"RDN", 3, 2, 1, 4, 0},       {"g RDN", 1, 4, 3, 2, 0},       {"RDN g RDN", 4, 3, 2, 1, 0},
      {"X<>Y", 3, 4, 2, 1, 0},      {"X<>Y X<>Y", 4, 3, 2, 1, 0},   {"ENTER", 4, 4, 3, 2, 0},
      {"+", 7, 2, 1, 1, 4},         {"-", -1, 2, 1, 1, 4},          {"*", 12, 2, 1, 1, 4},
      {"/", 0.75, 2, 1, 1, 4},      {"+ +", 9, 1, 1, 1, 7},         {"+ g ENTER", 4, 7, 2, 1, 4},
      {"g ENTER", 0, 4, 3, 2, 0},   {"RCL g ENTER", 0, 4, 3, 2, 0}, {"STO g ENTER", 0, 4, 3, 2, 0},
      {"GTO ENTER", 4, 4, 3, 2, 0}, {"g 7 ENTER", 4, 4, 3, 2, 0},   {"g RDN 5 RDN", 1, 4, 3, 5, 0},
  };
  // The loop resets nothing itself. Rows expecting LAST X = 0 follow rows that leave 4 there, so
  // they depend on DisplayAfter beginning with a fresh calculator.
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.keys);
    DisplayAfter(std::string("1 ENTER 2 ENTER 3 ENTER 4 ") + c.keys);
    EXPECT_EQ(M().X.re, c.x);
    EXPECT_EQ(M().Y.re, c.y);
    EXPECT_EQ(M().Z.re, c.z);
    EXPECT_EQ(M().T.re, c.t);
    EXPECT_EQ(M().LastX.re, c.lastX);
    // Rows such as "GTO ENTER" and "g 7 ENTER" break off a prefix. ENTER then acts as the plain
    // key, and no half-finished prefix may remain to swallow the next key.
    EXPECT_EQ(M().Mode.PrefixState, 0);
  }
}

// What the next number does after an operation: push X up or overwrite it.
// Each case starts from Z = 2, Y = 6 and 3 being keyed into X.
struct LiftCase {
  const char* keys;
  // True if the next digit must push X up, false if it must replace X.
  bool lifts;
};

TEST_F(StackTest, NextNumberPushesOrOverwritesX) {
  // After the opening keys the stack is X = 3, Y = 6, Z = 2. ENTER makes it 3, 3, 6, and a 9 that
  // overwrites leaves Y = 3, Z = 6, where a push would give Y = 3, Z = 3. In "ENTER RCL 1" the
  // recall itself overwrites the copy and then enables the lift, so the 9 pushes.
  const LiftCase cases[] = {
      {"ENTER", false},        {"+", true},
      {"RDN", true},           {"X<>Y", true},
      {"g RDN", true},         {"g ENTER", true},
      {"g <-", false},         {"ENTER g <-", false},
      {"<-", false},           {"ENTER f 7 2", false},
      {"+ f 7 2", true},       {"ENTER g 8", false},
      {"+ g 8", true},         {"ENTER RCL 1", true},
      {"ENTER g EEX", true},   {"ENTER f RCL", false},
      {"ENTER f X<>Y", false}, {"ENTER STO 1", true},
      {"ENTER f 4 1", true},   {"ENTER f RDN", true},
      {"ENTER g 4 1", true},   {"ENTER SIN", true},
      {"ENTER f SST", false},  {"ENTER STO g <-", false},
  };
  for (const LiftCase& c : cases) {
    SCOPED_TRACE(c.keys);
    DisplayAfter(std::string("1 ENTER 2 ENTER 6 ENTER 3 ") + c.keys);
    // The levels are read before the 9 is keyed: a push moves the old x and y into Y and Z, an
    // overwrite leaves y and z where they were.
    const double x = M().X.re, y = M().Y.re, z = M().Z.re;
    // Only when all three levels are equal do both outcomes look the same. One difference is
    // enough: with 3, 3, 6 the check on Y passes either way, but Z tells 3 from 6.
    ASSERT_TRUE(x != y || y != z) << "the case cannot tell a push from an overwrite";
    Keys("9");
    // A lone 9 also proves that the digit began a new number and was not appended to an earlier
    // one.
    EXPECT_EQ(Display(), "9");
    EXPECT_EQ(M().Y.re, c.lifts ? x : y);
    EXPECT_EQ(M().Z.re, c.lifts ? y : z);
  }
}

TEST_F(StackTest, RecallAfterEnterOverwritesTheCopy) {
  M().Registers[1] = MakeNumber(8.0);
  Keys("5 ENTER RCL 1");
  EXPECT_EQ(M().X.re, 8.0);
  EXPECT_EQ(M().Y.re, 5.0);
  // A recall that pushed would have left the second 5 here.
  EXPECT_EQ(M().Z.re, 0.0);
  // The first recall enabled the lift again, so this one pushes: 8, 8, 5.
  Keys("RCL 1");
  EXPECT_EQ(M().Y.re, 8.0);
  EXPECT_EQ(M().Z.re, 5.0);
}

// The operand saved in LAST X must keep its imaginary part. Recalling it pushes, which is why the
// product 6 + 8i is found in Y afterwards.
TEST_F(StackTest, LastXRecallsTheWholeRecord) {
  Keys("2 ENTER 3 ENTER 4 f TAN *");  // 2 x (3 + 4i)
  EXPECT_EQ(M().X.re, 6.0);
  EXPECT_EQ(M().X.im, 8.0);
  Keys("g ENTER");
  EXPECT_EQ(M().X.re, 3.0);
  EXPECT_EQ(M().X.im, 4.0);
  EXPECT_EQ(M().Y.re, 6.0);
  EXPECT_EQ(M().Y.im, 8.0);
}

// Here x is the stored value, not its display, and overflow is the expected state of the overflow
// flag after the last key.
struct ArithmeticCase {
  const char* keys;
  double x;
  bool overflow;
};

TEST_F(StackTest, RealArithmeticIsRoundedToTenDigits) {
  // Each step is rounded, not just the last: 1 / 3 is held as 0.3333333333, so times 3 it gives
  // 0.9999999999. At the small end 1e-99 / 2 falls below the smallest magnitude and becomes 0
  // without a flag, while 2e-99 / 2 lands on 1e-99 and stays. At the large end the result is
  // clamped with its sign and the flag is set.
  const ArithmeticCase cases[] = {
      {"2 ENTER 3 +", 5, false},
      {"5 ENTER ENTER ENTER * * *", 625, false},
      {".1 ENTER .2 + .3 -", 0, false},
      {"1 EEX 12 ENTER 1 +", 1e12, false},
      {"1 ENTER 1 EEX 12 CHS +", 1, false},
      {"1 EEX 10 ENTER 1 +", 1e10, false},
      {"2 ENTER 3 /", 0.6666666667, false},
      {"1 ENTER 3 / 3 *", 0.9999999999, false},
      {"1.000000001 ENTER 1 -", 1e-9, false},
      {"7 ENTER 2 -", 5, false},
      {"2 ENTER 7 -", -5, false},
      {"1 EEX 99 ENTER 10 *", kMaxMagnitude, true},
      {"1 EEX 99 CHS ENTER 10 /", 0, false},
      {"1 EEX 99 CHS ENTER 2 /", 0, false},
      {"2 EEX 99 CHS ENTER 2 /", 1e-99, false},
      {"9 EEX 99 ENTER + ", kMaxMagnitude, true},
      {"9 CHS EEX 99 ENTER 9 EEX 99 -", -kMaxMagnitude, true},
  };
  for (const ArithmeticCase& c : cases) {
    SCOPED_TRACE(c.keys);
    DisplayAfter(c.keys);
    // The comparison allows four units in the last place, which around an expected 0 is next to
    // nothing: the 5.6e-17 that plain doubles leave for .1 + .2 - .3 would fail.
    EXPECT_DOUBLE_EQ(M().X.re, c.x);
    EXPECT_EQ(M().X.im, 0.0);
    EXPECT_EQ(Flag(kFlagOverflow), c.overflow);
  }
}

// The display has four decimals here, and switches to a mantissa and exponent when the number is
// too large for that. The largest magnitude is shown with all ten digits, since four decimals
// would round it up to 10.
TEST_F(StackTest, DisplayOfTheKeyResults) {
  EXPECT_EQ(DisplayAfter("2 ENTER 3 +"), "5.0000");
  EXPECT_EQ(DisplayAfter("5 ENTER ENTER ENTER * * *"), "625.0000");
  EXPECT_EQ(DisplayAfter(".1 ENTER .2 + .3 -"), "0.0000");
  EXPECT_EQ(M().X.re, 0.0);  // exactly: the residue of the binary fractions is gone
  EXPECT_EQ(DisplayAfter("1 EEX 12 ENTER 1 +"), "1.0000 12");
  EXPECT_EQ(M().X.re, 1e12);  // the 1 lies below the ten-digit resolution
  EXPECT_EQ(DisplayAfter("1 EEX 99 ENTER 10 *"), "9.999999999 99");
}

// The setup is kept apart from the failing keys so that the state can be copied between the two.
struct ErrorCase {
  const char* setup;
  const char* failing;
  const char* message;
  double x;  // X before and after the failure
};

// A failing operation shows its message and changes nothing; the next key
// only removes the message. R4 = 0, the other registers hold 10 + n.
TEST_F(StackTest, FailuresLeaveStackAndRegistersAlone) {
  // ERROR 0 stands for a division by zero, real or complex, whether the zero is in X or in a
  // register. ERROR 1 comes from a matrix descriptor as an operand: RCL CHS 1/X puts one with the
  // value 4 into X, and the rows with R6 store it first and then key a 2, so that the register
  // holds the descriptor.
  const ErrorCase cases[] = {
      {"1 ENTER 0", "/", "ERROR 0", 0},
      {"1 ENTER 0 ENTER 0 f TAN", "/", "ERROR 0", 0},
      {"0", "STO / 3", "ERROR 0", 0},
      {"7", "RCL / 4", "ERROR 0", 7},
      {"RCL CHS 1/X", "STO + 5", "ERROR 1", 4},
      {"RCL CHS 1/X", "STO * 5", "ERROR 1", 4},
      {"RCL CHS 1/X", "RCL - 5", "ERROR 1", 4},
      {"RCL CHS 1/X STO 6 2", "STO / 6", "ERROR 1", 2},
      {"RCL CHS 1/X STO 6 2", "RCL + 6", "ERROR 1", 2},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.failing);
    // A new calculator for each row, so that no message, register or LAST X of the previous row
    // takes part.
    session = std::make_unique<BatchSession>();
    for (int r = 0; r < 10; ++r) M().Registers[r] = MakeNumber(r == 4 ? 0.0 : 10 + r);
    Keys(c.setup);
    // Take this reference only after the session has been replaced; one from the previous session
    // would point into a destroyed machine.
    MachineState& m = M();
    // Copies, not references: they must still hold the old levels after the failing keys. X needs
    // no copy because its expected value is in the row.
    const Value y = m.Y, z = m.Z, lastX = m.LastX;
    Value registers[10];
    for (int r = 0; r < 10; ++r) registers[r] = m.Registers[r];

    Keys(c.failing);
    EXPECT_EQ(Display(), c.message);
    EXPECT_EQ(m.Mode.EntryState, kMessageShown);
    EXPECT_EQ(m.Mode.PrefixState, 0);
    Keys("7");  // only removes the message
    EXPECT_NE(Display(), c.message);
    EXPECT_EQ(m.X.re, c.x);
    EXPECT_EQ(m.Y.re, y.re);
    EXPECT_EQ(m.Z.re, z.re);
    EXPECT_EQ(m.LastX.re, lastX.re);
    for (int r = 0; r < 10; ++r) {
      EXPECT_EQ(m.Registers[r].re, registers[r].re) << r;
      // A descriptor that lost its tag would keep the same real part and pass as a plain number,
      // so the tag is compared too.
      EXPECT_EQ(m.Registers[r].tag, registers[r].tag) << r;
    }
  }
}

TEST_F(StackTest, DivisionByZeroKeepsTheOperands) {
  Keys("1 ENTER 0 /");
  EXPECT_EQ(Display(), "ERROR 0");
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(M().Y.re, 1.0);
  EXPECT_EQ(M().LastX.re, 0.0);
  // The first 5 is spent on removing the message and uncovers the unchanged X. Only the second 5
  // starts a number.
  Keys("5");
  EXPECT_EQ(Display(), "0.0000");
  EXPECT_EQ(M().X.re, 0.0);
  Keys("5");
  EXPECT_EQ(Display(), "5");
}

// The two failures differ in kind: 42 / 0 is refused for its value, the addition to R5 because X
// holds a matrix descriptor.
TEST_F(StackTest, RegisterArithmeticFailureKeepsTheRegister) {
  M().Registers[3] = MakeNumber(42.0);
  Keys("0 STO / 3");
  EXPECT_EQ(Display(), "ERROR 0");
  EXPECT_EQ(M().Registers[3].re, 42.0);
  M().Registers[5] = MakeNumber(1.0);
  Keys("ENTER RCL CHS SQRT STO + 5");  // ENTER only removes the message
  EXPECT_EQ(Display(), "ERROR 1");
  EXPECT_EQ(M().Registers[5].re, 1.0);
}

struct ComplexCase {
  const char* op;
  double re, im;
};

// Y = 1 + 2i and X = 3 + 4i, keyed with f I.
TEST_F(StackTest, ComplexArithmetic) {
  // The order is Y op X. The quotient is (1 + 2i)(3 - 4i) / 25 = (11 + 2i) / 25 = 0.44 + 0.08i.
  // The last row divides the product -5 + 10i by 3 + 4i again and must get back to 1 + 2i.
  const ComplexCase cases[] = {
      {"+", 4, 6}, {"-", -2, -2}, {"*", -5, 10}, {"/", 0.44, 0.08}, {"* 3 ENTER 4 f TAN /", 1, 2},
  };
  for (const ComplexCase& c : cases) {
    SCOPED_TRACE(c.op);
    DisplayAfter(std::string("1 ENTER 2 f TAN 3 ENTER 4 f TAN ") + c.op);
    EXPECT_TRUE(Flag(kFlagComplex));
    EXPECT_NEAR(M().X.re, c.re, 1e-12);
    EXPECT_NEAR(M().X.im, c.im, 1e-12);
  }
}

TEST_F(StackTest, ComplexOperandsMoveWithTheStack) {
  Keys("1 ENTER 2 f TAN 3 ENTER 4 f TAN +");
  EXPECT_EQ(M().LastX.re, 3.0);
  EXPECT_EQ(M().LastX.im, 4.0);
  Keys("ENTER");
  EXPECT_EQ(M().Y.im, 6.0);  // ENTER copies the imaginary part
  Keys("5");
  EXPECT_EQ(Display(), "5");
  EXPECT_EQ(M().X.im, 0.0);  // a keyed number is real
  Keys("X<>Y");
  EXPECT_EQ(M().X.im, 6.0);
  EXPECT_EQ(M().Y.im, 0.0);
  // Rolling down and back up must restore the level with its imaginary part, after a trip through
  // T.
  Keys("RDN g RDN");
  EXPECT_EQ(M().X.im, 6.0);
}

// The sum is .4 + .3i. In plain doubles .2 + .1 exceeds .3 by about 5.6e-17, so without rounding
// the subtraction would leave a residue in the imaginary part.
TEST_F(StackTest, ComplexTermsCancelToExactZero) {
  Keys(".1 ENTER .2 f TAN .3 ENTER .1 f TAN + .4 ENTER .3 f TAN -");
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(M().X.im, 0.0);
}

struct RegisterArithmeticCase {
  const char* keys;
  double r5, x, y;
};

// R5 = 10, Y = 7 and X = 4 before each sequence.
TEST_F(StackTest, RegisterArithmetic) {
  // STO with an operator computes register op X and leaves X alone: 10 - 4 = 6. RCL with an
  // operator computes X op register and leaves the register alone: 4 - 10 = -6. Only the plain RCL
  // pushes, which moves the 4 into Y. Two divisions in a row give 10 / 4 / 4 = 0.625.
  const RegisterArithmeticCase cases[] = {
      {"STO 5", 4, 4, 7},      {"STO + 5", 14, 4, 7},  {"STO - 5", 6, 4, 7},
      {"STO * 5", 40, 4, 7},   {"STO / 5", 2.5, 4, 7}, {"RCL 5", 10, 10, 4},
      {"RCL + 5", 10, 14, 7},  {"RCL - 5", 10, -6, 7}, {"RCL * 5", 10, 40, 7},
      {"RCL / 5", 10, 0.4, 7}, {"f 4 5", 4, 10, 7},    {"STO / 5 STO / 5", 0.625, 4, 7},
  };
  for (const RegisterArithmeticCase& c : cases) {
    SCOPED_TRACE(c.keys);
    session = std::make_unique<BatchSession>();
    M().Registers[5] = MakeNumber(10.0);
    Keys(std::string("7 ENTER 4 ") + c.keys);
    EXPECT_EQ(M().Registers[5].re, c.r5);
    EXPECT_EQ(M().X.re, c.x);
    EXPECT_EQ(M().Y.re, c.y);
    // LAST X stays 0 in each row: unlike the stack operations, register arithmetic does not save
    // the old X there.
    EXPECT_EQ(M().LastX.re, 0.0);
  }
}

// Results kept in a register follow the same rules as those in X: 0.1 + 0.2 - 0.3 must be exactly
// 0, and 1e99 x 10 is clamped and sets the overflow flag.
TEST_F(StackTest, RegisterArithmeticCancelsResidue) {
  M().Registers[2] = MakeNumber(0.1);
  Keys(".2 STO + 2 .3 STO - 2");
  EXPECT_EQ(M().Registers[2].re, 0.0);
  M().Registers[3] = MakeNumber(1e99);
  Keys("10 STO * 3");
  EXPECT_EQ(M().Registers[3].re, kMaxMagnitude);
  EXPECT_TRUE(Flag(kFlagOverflow));
}

TEST_F(StackTest, StoreKeepsOnlyTheRealPartAndTheTag) {
  // A marker value. It shows whether a store replaces the whole record or leaves this word of the
  // register as it was.
  M().Registers[1].reserved = 77;
  Keys("1 ENTER 2 f TAN STO 1");
  EXPECT_EQ(M().Registers[1].re, 1.0);
  EXPECT_EQ(M().Registers[1].im, 0.0);
  EXPECT_EQ(M().Registers[1].reserved, 77);
  EXPECT_EQ(M().X.im, 2.0);  // X itself never changes
  Keys("RCL CHS 10^X STO 2");
  EXPECT_EQ(M().Registers[2].tag, kTagMatrix);
  EXPECT_EQ(M().Registers[2].re, 2.0);
}

// The recall must restore the tag along with the value, or the descriptor would come back as the
// number 2. It also pushes, so the 5 moves to Y.
TEST_F(StackTest, RecallBringsTheDescriptorBack) {
  Keys("RCL CHS 10^X STO 2 5 RCL 2");
  EXPECT_EQ(M().X.tag, kTagMatrix);
  EXPECT_EQ(M().X.re, 2.0);
  EXPECT_EQ(M().Y.re, 5.0);
}

// The register contributes to the real part only: (1 + 2i) + 10 = 11 + 2i.
TEST_F(StackTest, RecallArithmeticKeepsTheImaginaryPart) {
  M().Registers[4] = MakeNumber(10.0);
  Keys("1 ENTER 2 f TAN RCL + 4");
  EXPECT_EQ(M().X.re, 11.0);
  EXPECT_EQ(M().X.im, 2.0);
}

// The keys ". 3" address register 13. The 2i of X is dropped on the way into the register and X
// does not keep it either, so both sides end up real.
TEST_F(StackTest, ExchangeSwapsWholeRecordsWithoutImaginaryParts) {
  M().Registers[13] = MakeNumber(9.0);
  Keys("1 ENTER 2 f TAN f 4 . 3");
  EXPECT_EQ(M().X.re, 9.0);
  EXPECT_EQ(M().X.im, 0.0);
  EXPECT_EQ(M().Registers[13].re, 1.0);
  EXPECT_EQ(M().Registers[13].im, 0.0);
  EXPECT_EQ(M().LastX.re, 0.0);
  Keys("5");
  EXPECT_EQ(M().Y.re, 9.0);  // the lift is enabled afterwards
}

TEST_F(StackTest, ComplexNumberFromYAndX) {
  // f TAN takes two levels, Y as the real part and X as the imaginary part, and the stack drops:
  // the 7 moves down from Z to Y. LAST X is not written.
  Keys("7 ENTER 3 ENTER 4 f TAN");
  EXPECT_EQ(M().X.re, 3.0);
  EXPECT_EQ(M().X.im, 4.0);
  EXPECT_EQ(M().Y.re, 7.0);
  EXPECT_EQ(M().LastX.re, 0.0);
  EXPECT_TRUE(Flag(kFlagComplex));
  Keys("RCL CHS SQRT f TAN");
  EXPECT_EQ(Display(), "ERROR 1");
}

TEST_F(StackTest, RealAndImaginaryExchange) {
  // Swapping the parts of a real 3 gives 0 + 3i, which turns complex mode on. The second swap
  // brings the 3 back, and a matrix descriptor, having no parts to swap, is refused.
  Keys("3 f -");
  EXPECT_TRUE(Flag(kFlagComplex));
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(M().X.im, 3.0);
  Keys("f -");
  EXPECT_EQ(M().X.re, 3.0);
  EXPECT_EQ(M().X.im, 0.0);
  Keys("RCL CHS SQRT f -");
  EXPECT_EQ(Display(), "ERROR 1");
}

}  // namespace
}  // namespace quillix::testing
