// Run-mode routing: which function each key performs in each prefix state,
// the hold state and the keys with effects of their own (CLEAR keys, USER, MEM, pi,
// RESULT, ON and the cells of column 10).
#include <algorithm>
#include <cmath>

#include "calculator_fixture.h"
#include "core/program_memory.h"
#include "core/step_code.h"
#include "keys/machine.h"
#include "shell/batch/key_tokens.h"

namespace quillix::testing {
namespace {

using RoutingTest = CalculatorTest;

// Keys to press, then the real parts expected in X and Y afterwards.
struct Route {
  const char* keys;
  double x;
  double y;
};

// Each route is keyed on a fresh calculator; X and Y show which function ran
// (routes that only move the program pointer leave both as they were).
class RoutingFunctions : public CalculatorTest {
 protected:
  template <std::size_t N>
  void Check(const Route (&cases)[N]) {
    for (const Route& c : cases) {
      SCOPED_TRACE(c.keys);
      DisplayAfter(c.keys);
      // The tolerance is relative above 1 and absolute below it: 120 may be off by 1.2e-7, 0.5 by
      // 1e-9. The expected values are mostly ten-digit decimals, so exact equality would be too
      // strict.
      EXPECT_NEAR(M().X.re, c.x, 1e-9 * std::max(1.0, std::fabs(c.x)));
      EXPECT_NEAR(M().Y.re, c.y, 1e-9 * std::max(1.0, std::fabs(c.y)));
      // A route must also be complete: no prefix may still wait for a key. The entry state is
      // checked because a function that ended in an error message could leave X and Y looking
      // right.
      EXPECT_EQ(M().Mode.PrefixState, 0);
      EXPECT_NE(M().Mode.EntryState, kMessageShown) << M().Display.Text;
    }
  }
};

// A STO or RCL before g does not act alike on all digits: STO g 2 turns 1.3 into 1.5 just as g 2
// does, while RCL g 2 leaves 1.3 alone.
TEST_F(RoutingFunctions, DigitKeys) {
  const Route cases[] = {
      {"4 f 3", 0.06981317008, 0},
      {"2 g 3", 114.5915590, 0},
      {"2 RCL g 3", 114.5915590, 0},
      {"2 STO g 3", 114.5915590, 0},
      {"1.5 f 2", 1.3, 0},
      {"1.3 g 2", 1.5, 0},
      {"1.3 STO g 2", 1.5, 0},
      {"1.3 RCL g 2", 1.3, 0},
      {"30 ENTER 2 f 1", 1.732050808, 1},
      {"30 ENTER 2 RCL f 1", 1.732050808, 1},
      {"3 ENTER 4 g 1", 5, 36.86989765},
      {"3 ENTER 4 RCL g 1", 5, 36.86989765},
      {"3 ENTER 15 RCL g 1", 15, 3},
      {"5 f 0", 120, 0},
      {"4 ENTER 2 S+ g 0", 2, 4},
      {"4 ENTER 2 S+ RCL g 0", 2, 4},
      {"4 ENTER 2 S+ STO g 0", 2, 4},
  };
  Check(cases);
}

// The statistics rows enter the points (2, 4) and (4, 8), which lie on y = 2x: the estimate at 3
// is 6 with correlation 1, and the sample deviations are the square roots of 2 and 8. In the GTO
// ENTER and f 7 ENTER rows the unfinished prefix is dropped and ENTER still copies X to Y.
TEST_F(RoutingFunctions, NumberEntryKeys) {
  const Route cases[] = {
      {"4 ENTER 2 S+ 8 ENTER 4 S+ 3 f .", 6, 1},
      {"4 ENTER 2 S+ 8 ENTER 4 S+ 3 RCL f .", 6, 1},
      {"4 ENTER 2 S+ 8 ENTER 4 S+ g .", 1.414213562, 2.828427125},
      {"4 ENTER 2 S+ 8 ENTER 4 S+ STO g .", 1.414213562, 2.828427125},
      {"5 CHS g CHS", 5, 0},
      {"5 CHS STO g CHS", 5, 0},
      {"5 RCL g CHS", 5, 0},
      {"5 g EEX", 3.141592654, 5},
      {"5 RCL g EEX", 3.141592654, 5},
      {"5 STO g EEX", 3.141592654, 5},
      {"5 ENTER 3 g <-", 0, 5},
      {"5 ENTER 3 f <-", 3, 5},  // PREFIX: the mantissa shows while held, then X again
      {"5 ENTER 3 RCL <-", 0, 5},
      {"5 ENTER 3 GTO <-", 0, 5},
      {"5 f ENTER", 0.4159993569, 5},  // the first RAN# from seed 1
      {"5 RCL ENTER", 0, 0},           // RCL RAN# overwrites X
      {"5 RCL f ENTER", 0, 0},
      {"5 STO ENTER", 5, 0},  // STO RAN# leaves X
      {"5 STO f ENTER", 5, 0},
      {"5 GTO ENTER", 5, 5},
      {"5 f 7 ENTER", 5, 5},
  };
  Check(cases);
}

// With 6 in Y and 3 in X, f + counts arrangements, 6*5*4 = 120, and g + counts combinations, 120/6
// = 20, so the two shifts cannot be confused. GTO +, GSB - and f SIN / show the arithmetic key
// acting after a prefix it cannot complete.
TEST_F(RoutingFunctions, ArithmeticKeys) {
  const Route cases[] = {
      {"6 ENTER 3 RCL f *", 18, 0}, {"6 ENTER 3 STO f *", 18, 0}, {"6 ENTER 3 STO g *", 18, 0},
      {"6 ENTER 3 f 7 *", 18, 0},   {"6 ENTER 3 GTO +", 9, 0},    {"6 ENTER 3 GSB -", 3, 0},
      {"6 ENTER 3 f SIN /", 2, 0},  {"6 ENTER 3 g *", 3, 6},      {"6 ENTER 3 g /", 3, 6},
      {"6 ENTER 3 STO g /", 3, 6},  {"6 ENTER 3 f +", 120, 0},    {"6 ENTER 3 RCL f +", 120, 0},
      {"6 ENTER 3 g +", 20, 0},     {"6 ENTER 3 STO g +", 20, 0}, {"6 ENTER 3 STO f +", 120, 0},
  };
  Check(cases);
}

// Y tells the two-operand functions apart: Y^X consumes its base and leaves 0 there, while the
// percentage functions keep theirs, as in 10 percent of 200 giving 20 with 200 still in Y.
TEST_F(RoutingFunctions, LetterKeys) {
  const Route cases[] = {
      {"4 SQRT", 2, 0},          {"4 g SQRT", 16, 0},
      {"1 EXP", 2.718281828, 0}, {"1 g EXP", 0, 0},
      {"2 10^X", 100, 0},        {"100 g 10^X", 2, 0},
      {"2 ENTER 3 Y^X", 8, 0},   {"200 ENTER 10 g Y^X", 20, 200},
      {"4 1/X", 0.25, 0},        {"50 ENTER 60 g 1/X", 20, 50},
  };
  Check(cases);
}

// Angles are in degrees on a fresh calculator. The keys treat a prefix before g differently: RCL g
// SIN of 30 is the plain sine, 0.5, but RCL g TAN of 1 is the arc tangent, 45. After f GTO or g
// GTO the same keys give the hyperbolic functions and their inverses.
TEST_F(RoutingFunctions, TrigonometricKeys) {
  const Route cases[] = {
      {"30 SIN", 0.5, 0},
      {".5 g SIN", 30, 0},
      {"30 RCL g SIN", 0.5, 0},
      {"30 STO g SIN", 0.5, 0},
      {"30 STO f SIN", 0.5, 0},
      {"30 STO SIN", 0.5, 0},
      {"30 GTO SIN", 0.5, 0},
      {"1 f GTO SIN", 1.175201194, 0},
      {"1 g GTO SIN", 0.8813735870, 0},
      {"60 COS", 0.5, 0},
      {".5 g COS", 60, 0},
      {"60 GTO COS", 0.5, 0},
      {"60 GSB COS", 0.5, 0},
      {"60 f 7 COS", 0.5, 0},
      {"60 f EEX COS", 0.5, 0},
      {"60 g - COS", 0.5, 0},
      {"60 f / COS", 0.5, 0},
      {"60 f * COS", 0.5, 0},
      {"60 f CHS COS", 0.5, 0},
      {"1 f GTO COS", 1.543080635, 0},
      {"2 g GTO COS", 1.316957897, 0},
      {"45 TAN", 1, 0},
      {"1 g TAN", 45, 0},
      {"1 RCL g TAN", 45, 0},
      {"1 STO g TAN", 45, 0},
      {"45 f / TAN", 1, 0},
      {"45 g - TAN", 1, 0},
      {"45 f * TAN", 1, 0},
      {"45 f EEX TAN", 1, 0},
      {"45 f CHS TAN", 1, 0},
      {"1 f GTO TAN", 0.7615941560, 0},
      {".5 g GTO TAN", 0.5493061443, 0},
  };
  Check(cases);
}

// Several values are chosen to separate similar functions: -2.5 becomes -2, where rounding down
// would give -3. The points (1, 2) and (2, 4) give intercept 0 in X and slope 2 in Y. S+ leaves
// the number of points in X, and g S+ on empty sums takes it to -1.
TEST_F(RoutingFunctions, StackAndProgramKeys) {
  const Route cases[] = {
      {"2.5 f STO", 0.5, 0},
      {"2.5 RCL f STO", 0.5, 0},
      {"2.5 STO f STO", 0.5, 0},
      {"2.5 g STO", 2, 0},
      {"2.5 RCL g STO", 2, 0},
      {"2.5 CHS g STO", -2, 0},
      {"2 ENTER 3 / g X<>Y", 0.6667, 0},
      {"5 SST", 5, 0},
      {"5 g SST", 5, 0},
      {"5 R/S", 5, 0},
      {"5 f R/S", 5, 0},
      {"5 g R/S", 5, 0},
      {"5 @10,0", 0.9999997133, 0},
      {".975 g @10,0", 1.959963985, 0},
      {".975 RCL g @10,0", 1.959963985, 0},
      {".975 STO g @10,0", 1.959963985, 0},
      {".975 f @10,0", 0.83521987, 0},
      {"5 S+", 1, 0},
      {"5 STO S+", 1, 0},
      {"2 ENTER 1 S+ 4 ENTER 2 S+ f S+", 0, 2},
      {"2 ENTER 1 S+ 4 ENTER 2 S+ RCL f S+", 0, 2},
      {"5 g S+", -1, 0},
      {"5 RCL g S+", -1, 0},
      {"3 ENTER 2 S+ 5 RCL S+", 2, 3},
  };
  Check(cases);
}

TEST_F(RoutingTest, RoundKeepsTheUnroundedValueInLastX) {
  Keys("2 ENTER 3 / g X<>Y");
  // LastX holds the quotient already rounded to ten digits; only X is cut to the four decimals on
  // display.
  EXPECT_DOUBLE_EQ(M().LastX.re, 0.6666666667);
  EXPECT_DOUBLE_EQ(M().X.re, 0.6667);
}

// The keys before each function recall a matrix descriptor into X. A refused function must leave
// it there, which the tag confirms.
TEST_F(RoutingTest, IntegerAndFractionRejectDescriptors) {
  for (const char* key : {"f STO", "g STO", "g CHS"}) {
    SCOPED_TRACE(key);
    DisplayAfter(std::string("RCL CHS EXP ") + key);
    EXPECT_EQ(Display(), "ERROR 1");
    EXPECT_EQ(M().X.tag, kTagMatrix);
  }
}

TEST_F(RoutingTest, AngleModesKeepTheLiftButEndTheEntry) {
  const struct {
    const char* keys;
    int mode;
  } cases[] = {{"g 8", kAngleRad},
               {"g 9", kAngleGrad},
               {"g 9 g 7", kAngleDeg},
               {"RCL g 8", kAngleRad},
               {"STO g 9", kAngleGrad}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    DisplayAfter(std::string("1 ENTER 23 ") + c.keys);
    EXPECT_EQ(M().Mode.AngleMode, c.mode);
    EXPECT_EQ(M().X.re, 23.0);
    Keys("4");
    // Y = 23 proves both halves: had the entry stayed open, 4 would have extended it to 234, and
    // with the lift disabled 4 would have overwritten 23. Either way Y would still be 1.
    EXPECT_EQ(M().Y.re, 23.0);  // keying had enabled the lift
  }
}

TEST_F(RoutingTest, ClearRegistersLeavesStackAndLift) {
  // Filled with r + 1 so that no register starts at the zero the test looks for.
  for (int r = 0; r < kRegisterCount; ++r) M().Registers[r] = MakeNumber(r + 1.0);
  Keys("5 ENTER f X<>Y");
  for (int r = 0; r < kRegisterCount; ++r) EXPECT_EQ(M().Registers[r].re, 0.0) << r;
  EXPECT_EQ(M().X.re, 5.0);
  Keys("7");
  EXPECT_EQ(M().Y.re, 5.0);
  // ENTER left 5 in X and Y with the lift disabled, so 7 replaces X and Z stays 0. If clearing
  // enabled the lift, Z would be 5.
  EXPECT_EQ(M().Z.re, 0.0);
}

TEST_F(RoutingTest, ClearSumsClearsTheSumRegistersAndTheStack) {
  for (int r = 0; r < 20; ++r) M().Registers[r] = MakeNumber(r + 1.0);
  // The addition is there to give LastX a nonzero value, so that its clearing can be seen.
  Keys("1 ENTER 2 + 3 ENTER 4 f GSB");
  for (int r = 0; r < 20; ++r) {
    // Only registers 2 to 7 hold the sums; their neighbours must keep r + 1.
    EXPECT_EQ(M().Registers[r].re, r >= 2 && r <= 7 ? 0.0 : r + 1.0) << r;
  }
  for (const Value* v : {&M().X, &M().Y, &M().Z, &M().T, &M().LastX}) EXPECT_EQ(v->re, 0.0);
  EXPECT_EQ(Display(), "0.0000");
}

TEST_F(RoutingTest, ClearProgramOnlyRewindsThePointer) {
  for (int i = 0; i < 3; ++i) AppendStep(M(), DigitLabelCode(i, 0));
  GoToLine(M(), 2);
  Keys("f RDN");
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  EXPECT_EQ(M().Mode.StepCount, 3);
}

TEST_F(RoutingTest, ReturnFromTheKeyboardRewindsThePointer) {
  for (int i = 0; i < 3; ++i) AppendStep(M(), DigitLabelCode(i, 0));
  GoToLine(M(), 2);
  Keys("g GSB");
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  EXPECT_EQ(M().Mode.PrefixState, 0);
}

// The expected value is the prefix state left behind: 3 in layouts 0 and 4, and 0 in layouts 1 to
// 3, where the key has no effect to wait for. Cell 10,1 leaves 0 even in layout 0 and also uses up
// a pending f.
TEST_F(RoutingTest, MemoryKeyNeedsALayoutThatShowsTheWindow) {
  const struct {
    int layout;
    const char* keys;
    int state;
  } cases[] = {{0, "g RCL", 3},     {4, "g RCL", 3},     {0, "RCL g RCL", 3}, {1, "g RCL", 0},
               {2, "STO g RCL", 0}, {3, "RCL g RCL", 0}, {0, "@10,1", 0},     {0, "f @10,1", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    session = std::make_unique<BatchSession>();
    // Set before the keys are pressed, because the layout decides what the key does.
    M().Work.LayoutType = c.layout;
    Keys(c.keys);
    EXPECT_EQ(M().Mode.PrefixState, c.state);
  }
}

TEST_F(RoutingTest, EmptyCellsDoNothing) {
  for (const char* cell : {"@10,2", "@10,3"}) {
    SCOPED_TRACE(cell);
    // The 7 is the probe: with f still pending it forms f 7, which leaves state 11 and the display
    // at 12. If the empty cell had dropped the f, the 7 would have joined the entry as 127.
    DisplayAfter(std::string("12 f ") + cell + " 7");
    EXPECT_EQ(M().Mode.PrefixState, 11);  // the f stayed pending
    EXPECT_EQ(Display(), "12");
  }
}

TEST_F(RoutingTest, MatrixDigitsZeroAndOne) {
  // Nonzero everywhere, so that the zeros after f CHS 0 come from the key.
  for (MatrixBlock& b : M().Matrices) b.rows = b.cols = b.decomposed = 1;
  M().Registers[0] = MakeNumber(4.0);
  Keys("7 ENTER f CHS 0");
  for (const MatrixBlock& b : M().Matrices) {
    EXPECT_EQ(b.rows, 0);
    EXPECT_EQ(b.cols, 0);
    EXPECT_EQ(b.decomposed, 0);
  }
  EXPECT_EQ(M().Registers[0].re, 4.0);
  Keys("f CHS 1");
  EXPECT_EQ(M().Registers[0].re, 1.0);
  EXPECT_EQ(M().Registers[1].re, 1.0);
  EXPECT_EQ(M().Mode.PrefixState, 0);
  Keys("2");
  EXPECT_EQ(M().Y.re, 7.0);  // both enable the lift
  // Z is the telling one: with the lift still disabled by ENTER, 2 would overwrite X and Z would
  // be 0.
  EXPECT_EQ(M().Z.re, 7.0);
}

TEST_F(RoutingTest, PiIsTheTenDigitValue) {
  Keys("5 ENTER g EEX");
  // Compared exactly, so a full-precision pi would fail here.
  EXPECT_EQ(M().X.re, 3.141592654);
  EXPECT_EQ(M().X.im, 0.0);
  EXPECT_EQ(M().X.tag, kTagNumber);
  EXPECT_EQ(M().Y.re, 5.0);
  EXPECT_EQ(M().Z.re, 0.0);  // pi overwrote the copy ENTER made
}

// Matrices are numbered from 0 along the letter keys: EXP is 1, 10^X is 2 and 1/X is 4. An f
// between RCL or STO and EEX changes nothing.
TEST_F(RoutingTest, ResultMatrixRecallAndStore) {
  Keys("f EEX 10^X 5 RCL EEX");
  EXPECT_EQ(M().X.tag, kTagMatrix);
  EXPECT_EQ(M().X.re, 2.0);
  EXPECT_EQ(M().Y.re, 5.0);
  Keys("RCL f EEX");
  EXPECT_EQ(M().X.tag, kTagMatrix);
  EXPECT_EQ(M().Y.tag, kTagMatrix);
  Keys("RCL CHS EXP STO EEX");
  EXPECT_EQ(M().Mode.ResultMatrix, 1);
  Keys("RCL CHS 1/X STO f EEX");
  EXPECT_EQ(M().Mode.ResultMatrix, 4);
  // A plain number names no matrix, so the store is refused and the earlier choice, 4, stands.
  Keys("5 STO EEX");
  EXPECT_EQ(Display(), "ERROR 11");
  EXPECT_EQ(M().Mode.ResultMatrix, 4);
}

// With a prefix pending, ON only cancels it, so f ON ON leaves at the second press.
TEST_F(RoutingTest, OnKeyLeavesOnlyWithoutPrefix) {
  const struct {
    const char* keys;
    bool exits;
  } cases[] = {{"ON", true},        {"5 EEX 2 ON", true}, {"f ON", false},  {"g ON", false},
               {"RCL g ON", false}, {"STO ON", false},    {"f ON ON", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    session = std::make_unique<BatchSession>();
    // Raised beforehand because leaving also clears the overflow flag, while a cancelled prefix
    // must not touch it.
    SetFlag(M(), kFlagOverflow);
    Keys(c.keys);
    EXPECT_EQ(session->Platform().ExitRequested(), c.exits);
    EXPECT_EQ(Flag(kFlagOverflow), !c.exits);
    EXPECT_EQ(M().Mode.PrefixState, 0);
  }
  DisplayAfter("5 EEX 2 ON");
  EXPECT_EQ(M().X.re, 500.0);  // the entry ended before leaving
}

TEST_F(RoutingTest, ImaginaryPeekNeedsComplexMode) {
  Keys("5 f COS");
  EXPECT_EQ(Display(), "ERROR 3");
  EXPECT_EQ(M().X.re, 5.0);
}

// Taps one key by name, with the hold timer firing while it is down.
class RoutingHold : public CalculatorTest {
 protected:
  // The name must parse to exactly one key. EXPECT_TRUE does not stop the test, so at(0) is used
  // to throw on an empty list.
  BatchAction Cell(const char* name) {
    TokenError error;
    bool ok = false;
    const std::vector<BatchAction> actions = ParseKeySequence(name, error, ok);
    EXPECT_TRUE(ok && actions.size() == 1) << name;
    return actions.at(0);
  }
  void HoldTooLong(const char* name) {
    const BatchAction a = Cell(name);
    session->Press(a.column, a.row);
    // The timeout is delivered by hand between press and release. State 16 marks a key being held,
    // and the clock is read only after these checks so that Elapsed() measures the release alone.
    OnTimer(M(), TimerId::Hold);
    EXPECT_EQ(Display(), "NULL");
    EXPECT_EQ(M().Mode.PrefixState, 16);
    start_ = session->Platform().NowMilliseconds();
    session->Release();
  }
  std::int64_t Elapsed() { return session->Platform().NowMilliseconds() - start_; }

 private:
  std::int64_t start_ = 0;
};

// The released key only shows X again, a second later, and leaves the lift
// as it was (disabled here by ENTER).
TEST_F(RoutingHold, ReleaseAfterTimeoutOnlyRestoresX) {
  for (const char* key :
       {"5", "6", "9", "<-", "/", "*", "-", "+", "COS", "SQRT", "EXP", "10^X", "Y^X", "1/X"}) {
    SCOPED_TRACE(key);
    session = std::make_unique<BatchSession>();
    M().Registers[0] = MakeNumber(1.0);
    M().Registers[1] = MakeNumber(1.0);
    // Leaves 7, 7, 3 in X, Y and Z with the lift disabled.
    Keys("3 ENTER 7 ENTER");
    HoldTooLong(key);
    EXPECT_EQ(Elapsed(), 1000);
    EXPECT_EQ(Display(), "7.0000");
    EXPECT_EQ(M().Mode.PrefixState, 0);
    EXPECT_EQ(M().X.re, 7.0);
    EXPECT_EQ(M().Y.re, 7.0);
    // Still 0, so the key's function did not run.
    EXPECT_EQ(M().LastX.re, 0.0);
    Keys("1");
    EXPECT_EQ(M().Y.re, 7.0);
    // The 1 replaced X without a lift; an enabled lift would have pushed a 7 into Z.
    EXPECT_EQ(M().Z.re, 3.0);
  }
}

// These keys perform their function even though NULL was shown: 30 becomes its sine or tangent,
// and ENTER keeps it in X.
TEST_F(RoutingHold, KeysWithoutHoldRouteStillAct) {
  const struct {
    const char* key;
    double x;
  } cases[] = {{"SIN", 0.5}, {"TAN", 0.5773502692}, {"ENTER", 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    session = std::make_unique<BatchSession>();
    Keys("30");
    HoldTooLong(c.key);
    EXPECT_NEAR(M().X.re, c.x, 1e-9 * c.x);
    EXPECT_EQ(M().Mode.PrefixState, 0);
  }
}

TEST_F(RoutingHold, ImaginaryPeekHoldsTheDisplay) {
  // Builds 1 + 2i, copies it with ENTER, and leaves an f pending for the COS key pressed next.
  Keys("1 ENTER 2 f TAN ENTER f");
  const BatchAction cos = Cell("COS");
  // Pressed and released separately, since the imaginary part 2 is on the display only in between.
  // The release then waits a second before the real part returns.
  session->Press(cos.column, cos.row);
  EXPECT_EQ(Display(), "2.0000");
  EXPECT_EQ(M().Mode.PrefixState, 16);
  const std::int64_t pressed = session->Platform().NowMilliseconds();
  session->Release();
  EXPECT_EQ(session->Platform().NowMilliseconds() - pressed, 1000);
  EXPECT_EQ(Display(), "1.0000");
  Keys("3");
  EXPECT_EQ(Display(), "3");
  EXPECT_EQ(M().Y.im, 2.0);
  // With the lift enabled, 3 would have pushed the number up and Z.re would be 1.
  EXPECT_EQ(M().Z.re, 0.0);  // ENTER's disabled lift survived the peek
}

}  // namespace
}  // namespace quillix::testing
