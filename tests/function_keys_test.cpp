// Real and complex functions reached from their keys: the frames around the
// routines (LAST X, stack drop, errors that change nothing) and the edge
// values a user meets.
#include "base/rounding.h"
#include "calculator_fixture.h"

namespace quillix::testing {
namespace {

// One table row: the keystrokes, then the X register and overflow flag they must leave. The values
// are compared for exact equality, so they are written as the calculator rounds them, to ten
// digits: 1.414213562, not the full square root of 2.
struct FunctionCase {
  const char* keys;
  double re;
  double im;
  bool overflow;
};

class FunctionKeysTest : public CalculatorTest {
 protected:
  // Rows must not inherit state from each other. One real row ends in radians after g 8, and the
  // next expects 1 g SIN to give 90 in degrees.
  void Expect(const FunctionCase& c) {
    SCOPED_TRACE(c.keys);
    DisplayAfter(c.keys);
    EXPECT_EQ(M().X.re, c.re);
    EXPECT_EQ(M().X.im, c.im);
    EXPECT_EQ(Flag(kFlagOverflow), c.overflow);
    // An error leaves X as it was, so the value checks alone might not notice one. Overflow is
    // different: it sets the flag and puts kMaxMagnitude in X without showing a message.
    EXPECT_NE(M().Mode.EntryState, kMessageShown) << Display();
  }
};

TEST_F(FunctionKeysTest, RealFunctionsFromTheirKeys) {
  // Multiples of a quarter turn must give exact zeros and ones in DEG and GRAD, even for 1.8e12
  // degrees, which is 5e9 whole turns. 180 TAN is the exception and keeps the tiny residue of
  // tan(pi). The f 2 rows turn decimal hours into hours and minutes: 1.5 becomes 1.3, and
  // 2.999999999 rounds up to 60 seconds, which must carry through to 3.
  const FunctionCase cases[] = {
      {"90 SIN", 1.0, 0, false},
      {"180 SIN", 0.0, 0, false},
      {"180 CHS SIN", 0.0, 0, false},
      {"360 SIN", 0.0, 0, false},
      {"1 EEX 10 ENTER 180 * SIN", 0.0, 0, false},
      {"90 COS", 0.0, 0, false},
      {"270 COS", 0.0, 0, false},
      {"90 CHS COS", 0.0, 0, false},
      {"g 9 200 SIN", 0.0, 0, false},
      {"g 9 100 COS", 0.0, 0, false},
      {"g 9 50 TAN", 1.0, 0, false},
      {"90 TAN", kMaxMagnitude, 0, true},
      {"90 CHS TAN", kMaxMagnitude, 0, true},
      {"180 TAN", -1.224646799e-16, 0, false},
      {"g 8 g EEX SIN", -4.10206857e-10, 0, false},  // no exact zero in RAD
      {"1 g SIN", 90.0, 0, false},
      {"1 g TAN", 45.0, 0, false},
      {"g 8 1 g COS", 0.0, 0, false},
      {"2 SQRT", 1.414213562, 0, false},
      {"3 g SQRT", 9.0, 0, false},
      {"1 EXP", 2.718281828, 0, false},
      {"300 CHS EXP", 0.0, 0, false},
      {"100 10^X", kMaxMagnitude, 0, true},
      {"1000 g 10^X", 3.0, 0, false},
      {"8 CHS ENTER 3 Y^X", -512.0, 0, false},
      {"0 ENTER 2 Y^X", 0.0, 0, false},
      {"4 1/X", 0.25, 0, false},
      {"2.7 CHS g STO", -2.0, 0, false},
      {"2.7 CHS f STO", -0.7, 0, false},
      {"123456.7891 f STO", 0.7891, 0, false},
      {"3 CHS g CHS", 3.0, 0, false},
      {"1.23456 f 7 2 g X<>Y", 1.23, 0, false},
      {".0004 f 7 2 g X<>Y", 0.0, 0, false},
      {"1.5 f 2", 1.3, 0, false},
      {"2.999999999 f 2", 3.0, 0, false},
      {"1.5 CHS f 2", -1.3, 0, false},
      {"1.3 g 2", 1.5, 0, false},
      {"180 f 3", 3.141592654, 0, false},
      {"g EEX g 3", 180.0, 0, false},
      {"1 f GTO SIN", 1.175201194, 0, false},
      {"1 g GTO SIN", 0.881373587, 0, false},
      {"1 g GTO COS", 0.0, 0, false},
      {"1 g GTO TAN", kMaxMagnitude, 0, true},
      {"1000 f GTO COS", kMaxMagnitude, 0, true},
  };
  for (const FunctionCase& c : cases) Expect(c);
}

TEST_F(FunctionKeysTest, ComplexFunctionsFromTheirKeys) {
  // f TAN joins Y as the real part and X as the imaginary part, so 4 CHS ENTER 0 is -4+0i. Its
  // root is 2i even when the zero is entered with CHS: the sign of a zero must not choose the
  // other branch. Angles here are in radians although the mode is degrees, as in ln(-1) =
  // 3.141592654i.
  const FunctionCase cases[] = {
      {"4 CHS ENTER 0 f TAN SQRT", 0.0, 2.0, false},
      {"4 CHS ENTER 0 CHS f TAN SQRT", 0.0, 2.0, false},
      {"0 ENTER 2 f TAN SQRT", 1.0, 1.0, false},
      {"1 CHS ENTER 0 f TAN g EXP", 0.0, 3.141592654, false},
      {"10 CHS ENTER 0 f TAN g 10^X", 1.0, 1.364376354, false},
      {"0 ENTER 1.570796327 f TAN EXP", -2.051034285e-10, 1.0, false},
      {"0 ENTER 2 f TAN 1/X", 3.061616998e-17, -0.5, false},
      {"0 ENTER 1 f TAN g TAN", 0.0, kMaxMagnitude, true},
      {"1 ENTER 0 f TAN g GTO TAN", kMaxMagnitude, 0.0, true},
      {"1 CHS ENTER 0 f TAN g GTO COS", 0.0, 3.141592654, false},
      {".5 ENTER 0 f TAN g GTO COS", 0.0, 1.047197551, false},
      {"0 ENTER 2 f TAN g GTO SIN", 1.316957897, 1.570796327, false},
      {"0 ENTER 2 CHS f TAN g GTO SIN", -1.316957897, -1.570796327, false},
      {"3 ENTER 4 f TAN g CHS", 5.0, 0.0, false},
      {"1 ENTER 2 f TAN ENTER *", -3.0, 4.0, false},
  };
  for (const FunctionCase& c : cases) Expect(c);
}

TEST_F(FunctionKeysTest, ComplexPowerAndConversions) {
  Keys("0 ENTER 0 f TAN ENTER 2 ENTER 0 f TAN Y^X");  // 0^(2+0i)
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(M().X.im, 0.0);
  Keys("0 ENTER 0 f TAN ENTER 0 ENTER 1 f TAN Y^X");  // 0^i
  EXPECT_EQ(Display(), "ERROR 0");
  // The session carries on from the line above and still shows ERROR 0, hence the leading <- key.
  Keys("<- 1 CHS ENTER 0 f TAN g 1");  // (-1, 0) to polar in DEG
  EXPECT_EQ(M().X.re, 1.0);
  EXPECT_EQ(M().X.im, 180.0);
  Keys("2 ENTER 90 f TAN f 1");  // (2, 90 deg) to rectangular, exactly
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(M().X.im, 2.0);
}

TEST_F(FunctionKeysTest, DomainErrorsChangeNothing) {
  // Setup and function are keyed separately so that the registers can be recorded between them. x
  // and y are the operands, which must still be in place after the error.
  const struct {
    const char* setup;
    const char* function;
    double x;
    double y;
  } cases[] = {
      {"7 ENTER 4 CHS", "SQRT", -4, 7},
      {"7 ENTER 0", "g EXP", 0, 7},
      {"7 ENTER 1 CHS", "g 10^X", -1, 7},
      {"7 ENTER 0 ENTER 0", "Y^X", 0, 0},
      {"8 CHS ENTER 3 1/X", "Y^X", 0.3333333333, -8},
      {"7 ENTER 0", "1/X", 0, 7},
      {"7 ENTER 1.000000001", "g SIN", 1.000000001, 7},
      {"7 ENTER 1.5 CHS", "g COS", -1.5, 7},
      {"7 ENTER .5", "g GTO COS", 0.5, 7},
      {"7 ENTER 1.5", "g GTO TAN", 1.5, 7},
      {"0 ENTER 7", "g 1/X", 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    // A new session for each row keeps the previous row's message and stack out of this one.
    session = std::make_unique<BatchSession>();
    Keys(c.setup);
    // Read after the setup because the setup may itself change LAST X: 3 1/X in the fractional
    // power row saves the 3.
    const Value lastX = M().LastX;
    const Value z = M().Z;
    Keys(c.function);
    EXPECT_EQ(Display(), "ERROR 0");
    EXPECT_EQ(M().X.re, c.x);
    EXPECT_EQ(M().Y.re, c.y);
    EXPECT_EQ(M().Z.re, z.re);
    EXPECT_EQ(M().LastX.re, lastX.re);
  }
}

TEST_F(FunctionKeysTest, DescriptorWhereANumberIsNeededIsError1) {
  const char* functions[] = {"SQRT",      "SIN",   "g CHS", "f STO", "g STO",
                             "ENTER Y^X", "f TAN", "f -",   "f 2"};
  for (const char* f : functions) {
    SCOPED_TRACE(f);
    // The common prefix leaves a descriptor in X. ENTER Y^X copies it first, so both operands of
    // the power are descriptors.
    DisplayAfter((std::string("RCL CHS SQRT ") + f).c_str());
    EXPECT_EQ(Display(), "ERROR 1");
  }
}

TEST_F(FunctionKeysTest, OneOperandFunctionsSaveLastX) {
  Keys("5 ENTER 4 SQRT");
  EXPECT_EQ(M().X.re, 2.0);
  EXPECT_EQ(M().Y.re, 5.0);
  EXPECT_EQ(M().LastX.re, 4.0);
}

// The stack holds 3, 2, 8, 9 from X upwards. 2^3 replaces two operands with one result, so the old
// Z (8) moves to Y and the 9 to Z, while LAST X keeps the exponent.
TEST_F(FunctionKeysTest, PowerDropsTheStack) {
  Keys("9 ENTER 8 ENTER 2 ENTER 3 Y^X");
  EXPECT_EQ(M().X.re, 8.0);
  EXPECT_EQ(M().Y.re, 8.0);
  EXPECT_EQ(M().Z.re, 9.0);
  EXPECT_EQ(M().LastX.re, 3.0);
}

// 15 percent of 200 is 30, and the change from 50 to 75 is 25/50, or 50 percent. Both leave the
// base in Y for a further step.
TEST_F(FunctionKeysTest, PercentagesKeepY) {
  Keys("200 ENTER 15 g Y^X");
  EXPECT_EQ(M().X.re, 30.0);
  EXPECT_EQ(M().Y.re, 200.0);
  EXPECT_EQ(M().LastX.re, 15.0);
  Keys("<- 50 ENTER 75 g 1/X");
  EXPECT_EQ(M().X.re, 50.0);
  EXPECT_EQ(M().Y.re, 50.0);
}

// Both operands are replaced by two results, X = 2 cos 30 and Y = 2 sin 30, so nothing drops and
// the 7 stays in Z.
TEST_F(FunctionKeysTest, RealConversionsReplaceXAndY) {
  Keys("7 ENTER 30 ENTER 2 f 1");  // r = 2, theta = 30 degrees
  EXPECT_EQ(M().X.re, 1.732050808);
  EXPECT_EQ(M().Y.re, 1.0);
  EXPECT_EQ(M().Z.re, 7.0);
  EXPECT_EQ(M().LastX.re, 2.0);
  Keys("g 1");  // back from the ten-digit rectangular values
  EXPECT_EQ(M().X.re, 2.0);
  // Not 30, because X was rounded up to 1.732050808 and the angle worked out from it is about 6e-9
  // degrees short.
  EXPECT_EQ(M().Y.re, 29.99999999);
  Keys("0 ENTER 1 CHS g 1");
  EXPECT_EQ(M().X.re, 1.0);
  EXPECT_EQ(M().Y.re, 180.0);
}

TEST_F(FunctionKeysTest, PiLiftsTheStack) {
  Keys("2 g EEX");
  EXPECT_EQ(M().X.re, 3.141592654);
  EXPECT_EQ(M().Y.re, 2.0);
  EXPECT_EQ(Display(), "3.1416");
}

TEST_F(FunctionKeysTest, AngleModesKeepTheStackLift) {
  Keys("1 ENTER g 8 2 +");  // g 8 ends the entry but the 2 still overwrites X
  EXPECT_EQ(M().X.re, 3.0);
  EXPECT_EQ(M().Mode.AngleMode, kAngleRad);
}

}  // namespace
}  // namespace quillix::testing
