// Prefix keys: the state each key sequence leaves pending, the "." after a
// register prefix, cancelling, the operands that complete a sequence (digits,
// letters, I and (i)) and the annunciator texts.
#include "core/prefix.h"

#include "calculator_fixture.h"
#include "core/program_memory.h"
#include "core/step_code.h"

namespace quillix::testing {
namespace {

using PrefixTest = CalculatorTest;

// One key sequence with the two things it must leave behind: the number in Mode.PrefixState, where
// 0 means no prefix is pending, and Work.DotFlag.
struct Transition {
  const char* keys;
  int state;
  int dot;
};

// A second prefix key can extend, replace or cancel the first. STO g goes 4, then 8, but a
// following f drops both and leaves a plain f, state 1. EEX f f ends in 9 rather than 0, because
// cancelling the f returns to the exponent entry beneath it. The dot survives a change of prefix
// such as STO . +, which gives 33 with the dot set, and is cleared by a cancel such as STO . STO.
TEST_F(PrefixTest, KeySequencesLeaveTheirPrefixPending) {
  const Transition cases[] = {
      {"f", 1, 0},          {"f f", 0, 0},        {"f g", 2, 0},        {"g", 2, 0},
      {"g g", 0, 0},        {"g f", 1, 0},        {"RCL", 3, 0},        {"RCL RCL", 0, 0},
      {"RCL STO", 4, 0},    {"STO", 4, 0},        {"STO STO", 0, 0},    {"STO RCL", 3, 0},
      {"RCL f", 5, 0},      {"STO f", 6, 0},      {"RCL g", 7, 0},      {"STO g", 8, 0},
      {"STO g f", 1, 0},    {"RCL f g", 2, 0},    {"EEX", 9, 0},        {"EEX f", 1, 0},
      {"EEX f f", 9, 0},    {"EEX g g", 9, 0},    {"GTO", 10, 0},       {"GTO f", 1, 0},
      {"f 7", 11, 0},       {"f 8", 12, 0},       {"f 9", 13, 0},       {"RCL f 7", 11, 0},
      {"STO f 9", 13, 0},   {"g 5", 14, 0},       {"g 4", 15, 0},       {"RCL g 5", 14, 0},
      {"STO g 4", 15, 0},   {"f GTO", 17, 0},     {"RCL f GTO", 17, 0}, {"f 4", 18, 0},
      {"STO f 4", 18, 0},   {"g GTO", 19, 0},     {"STO g GTO", 19, 0}, {"f SIN", 20, 0},
      {"f CHS", 21, 0},     {"STO CHS", 22, 0},   {"RCL CHS", 23, 0},   {"RCL SIN", 24, 0},
      {"RCL f SIN", 24, 0}, {"f EEX", 25, 0},     {"f 5", 26, 0},       {"f 6", 27, 0},
      {"g 6", 28, 0},       {"RCL g 6", 28, 0},   {"f /", 29, 0},       {"RCL f /", 29, 0},
      {"STO f /", 29, 0},   {"g -", 30, 0},       {"STO g -", 30, 0},   {"GSB", 31, 0},
      {"RCL g GSB", 31, 0}, {"STO g GSB", 31, 0}, {"STO +", 33, 0},     {"STO -", 34, 0},
      {"STO *", 35, 0},     {"STO /", 36, 0},     {"RCL +", 37, 0},     {"RCL -", 38, 0},
      {"RCL *", 39, 0},     {"RCL /", 40, 0},     {"GTO CHS", 41, 0},   {"f *", 44, 0},
      {"g RCL", 3, 0},      {"RCL .", 3, 1},      {"STO .", 4, 1},      {"STO . +", 33, 1},
      {"RCL . /", 40, 1},   {"RCL . RCL", 0, 0},  {"STO . STO", 0, 0},  {"RCL . STO", 4, 0},
      {"STO . RCL", 3, 0},  {"GTO .", 10, 1},     {"f 4 .", 18, 1},     {"f 5 .", 26, 1},
      {"f 6 .", 27, 1},     {"f / .", 29, 1},     {"GSB .", 31, 1},     {"f * .", 44, 1},
      {"STO + . .", 33, 1}, {"EEX .", 9, 0},
  };
  for (const Transition& c : cases) {
    SCOPED_TRACE(c.keys);
    DisplayAfter(c.keys);
    EXPECT_EQ(M().Mode.PrefixState, c.state);
    EXPECT_EQ(M().Work.DotFlag, c.dot);
  }
}

// The three doubled keys cancel themselves and STO g stays pending. In the second batch the first
// g replaces STO g by a plain g and the next g cancels that, so the 3 still joins the 12 to give
// 123. ENTER then copies 123 into Y and moves the 7 up to Z.
TEST_F(PrefixTest, PrefixKeysNeitherMoveTheStackNorEndTheEntry) {
  Keys("7 ENTER 12 f f g g RCL RCL STO g");
  EXPECT_EQ(M().Mode.PrefixState, 8);
  EXPECT_EQ(Display(), "12");
  Keys("g g 3 ENTER");
  EXPECT_EQ(M().X.re, 123.0);
  EXPECT_EQ(M().Z.re, 7.0);
}

// The first f arms the peek before the next key is known, so the cancel by a second f has to undo
// that as well as the prefix state.
TEST_F(PrefixTest, SecondFDisarmsTheMantissaPeek) {
  Keys("f");
  EXPECT_TRUE(M().Work.MantissaPeekArmed);
  Keys("f");
  EXPECT_FALSE(M().Work.MantissaPeekArmed);
}

// After "7 ENTER 1 ENTER" the lift is disabled. A plain cancel keeps it, so
// the next number overwrites X; a cancel with redisplay enables it, so the
// next number pushes the 1 up.
struct CancelCase {
  const char* keys;
  bool redisplays;
};

// Whether a cancel redisplays depends on the sequence and not on the last key alone: CHS after f 7
// is a plain cancel, while CHS after g 6 redisplays and so enables the lift.
TEST_F(PrefixTest, KeysWithoutMeaningCancelThePrefix) {
  const CancelCase cases[] = {
      {"f f", false},      {"g g", false},         {"RCL RCL", false},     {"STO STO", false},
      {"f 7 CHS", false},  {"GTO CHS CHS", false}, {"STO CHS CHS", false}, {"f SST", false},
      {"RCL g *", false},  {"g 6 CHS", true},      {"g - CHS", true},      {"g 6 .", true},
      {"g - EEX", true},   {"RCL R/S", true},      {"GTO R/S", true},      {"f 7 R/S", true},
      {"f ON", true},      {"g ON", true},         {"RCL g COS", true},    {"STO g COS", true},
      {"f SIN COS", true}, {"RCL g 2", true},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.keys);
    DisplayAfter(std::string("7 ENTER 1 ENTER ") + c.keys);
    EXPECT_EQ(M().Mode.PrefixState, 0);
    EXPECT_EQ(Display(), "1.0000");
    Keys("2");
    EXPECT_EQ(Display(), "2");
    EXPECT_EQ(M().Y.re, 1.0);
    // Z is the register that tells the two kinds apart. Before the 2 the stack holds X = 1, Y = 1,
    // Z = 7. Overwriting X leaves the 7 in Z, while a push moves the old Y up, so Z becomes 1; Y
    // reads 1 either way.
    EXPECT_EQ(M().Z.re, c.redisplays ? 1.0 : 7.0);
    // Matters for f ON and g ON: with a prefix pending, the ON key must cancel it without asking
    // the platform to exit.
    EXPECT_FALSE(session->Platform().ExitRequested());
  }
}

// The cancel must go back to exponent entry, so that the 4 is appended to the exponent: 3 becomes
// 34. If it went back to no prefix at all, the 4 would no longer belong to the exponent.
TEST_F(PrefixTest, ExponentEntrySurvivesACancelledPrefix) {
  Keys("2 EEX 3 f f 4 ENTER");
  EXPECT_EQ(M().X.re, 2e34);
}

// EEX without a mantissa counts as 1, so EEX 2 is 100. RCL has to finish that number before it
// recalls, or the 100 would not be there to push into Y.
TEST_F(PrefixTest, RecallAfterExponentEntryPushesTheKeyedNumber) {
  M().Registers[1] = MakeNumber(7.0);
  Keys("EEX 2 RCL 1");
  EXPECT_EQ(M().X.re, 7.0);
  EXPECT_EQ(M().Y.re, 100.0);
  EXPECT_EQ(M().Mode.PrefixState, 0);
}

struct RegisterOperand {
  const char* keys;
  int index;
};

// The dot adds ten to the digit, so RCL . 3 means register 13. For the recalls, register r holds
// 100 + r, and the value that arrives in X therefore tells which register was read.
TEST_F(PrefixTest, DigitOperandsNameRegistersWithTheDot) {
  const RegisterOperand recalls[] = {
      {"RCL 3", 3}, {"RCL . 3", 13}, {"RCL . 0", 10}, {"RCL 9", 9}, {"RCL . 9", 19}};
  for (const RegisterOperand& c : recalls) {
    SCOPED_TRACE(c.keys);
    session = std::make_unique<BatchSession>();
    for (int r = 0; r < 20; ++r) M().Registers[r] = MakeNumber(100 + r);
    Keys(std::string("5 ") + c.keys);
    EXPECT_EQ(M().X.re, 100.0 + c.index);
    EXPECT_EQ(M().Y.re, 5.0);
    // The operand must use up the dot, or it would shift the register of a later sequence by ten.
    EXPECT_EQ(M().Work.DotFlag, 0);
  }
  const RegisterOperand stores[] = {{"STO 3", 3}, {"STO . 3", 13}, {"STO . 0", 10}};
  for (const RegisterOperand& c : stores) {
    SCOPED_TRACE(c.keys);
    DisplayAfter(std::string("5 ") + c.keys);
    // Checking twenty registers also catches a store that reaches both 3 and 13. The zeros
    // expected elsewhere rely on DisplayAfter starting from a fresh calculator, since the previous
    // case stored a 5 too.
    for (int r = 0; r < 20; ++r) EXPECT_EQ(M().Registers[r].re, r == c.index ? 5.0 : 0.0) << r;
  }
}

// The dot is keyed while plain STO is pending, and the + then moves the state on to STO +. The dot
// must outlive that change: 3 then means register 13, which becomes 10 + 4 = 14, and register 3
// keeps its 20.
TEST_F(PrefixTest, DotBeforeStoArithmeticStaysForTheRegister) {
  M().Registers[13] = MakeNumber(10.0);
  M().Registers[3] = MakeNumber(20.0);
  Keys("4 STO . + 3");
  EXPECT_EQ(M().Registers[13].re, 14.0);
  EXPECT_EQ(M().Registers[3].re, 20.0);
}

// A "." keyed into an abandoned sequence must not reach the next one.
TEST_F(PrefixTest, AbandonedDotDoesNotReachTheNextSequence) {
  // Different ways to leave a dotted sequence: keys that are not operands (RDN, X<>Y), a cancel by
  // f f, and a cancel inside the longer sequence STO CHS.
  const char* abandons[] = {"STO . RDN", "RCL . X<>Y", "GTO . f f", "STO . CHS CHS"};
  for (const char* abandon : abandons) {
    SCOPED_TRACE(abandon);
    session = std::make_unique<BatchSession>();
    M().Registers[3] = MakeNumber(7.0);
    M().Registers[13] = MakeNumber(9.0);
    Keys(abandon);
    // The exchange prefix f 4 accepts a dot itself, so a leftover one would show here: the 3 would
    // mean register 13, X would become 9 and register 13 would lose its value.
    Keys("f 4 3");
    EXPECT_EQ(M().X.re, 7.0);
    EXPECT_EQ(M().Registers[13].re, 9.0);
  }
}

TEST_F(PrefixTest, LabelSearchUsesTheDotOnlyOnce) {
  AppendStep(M(), DigitLabelCode(5, 1));
  AppendStep(M(), DigitLabelCode(6, 0));
  Keys("GTO . 5");
  EXPECT_EQ(M().Mode.CurrentLine, 1);
  EXPECT_EQ(M().Work.DotFlag, 0);
  Keys("GTO 6");
  EXPECT_EQ(M().Mode.CurrentLine, 2);
  Keys("GTO 5");
  EXPECT_EQ(Display(), "ERROR 4");
  EXPECT_EQ(M().Mode.CurrentLine, 2);
}

TEST_F(PrefixTest, GotoLineTakesThreeDigits) {
  for (int i = 0; i < 4; ++i) AppendStep(M(), DigitLabelCode(i, 0));
  Keys("GTO CHS 0 0");
  EXPECT_EQ(M().Mode.PrefixState, 41);
  Keys("3");
  EXPECT_EQ(M().Mode.CurrentLine, 3);
  EXPECT_EQ(M().Mode.PrefixState, 0);
  Keys("GTO CHS 0 0 5");
  EXPECT_EQ(Display(), "ERROR 4");
  EXPECT_EQ(M().Mode.CurrentLine, 3);
}

// The number keyed before GTO CHS must not be lost with the entry text.
TEST_F(PrefixTest, GotoLineKeepsTheNumberBeingKeyed) {
  for (const char* line : {"0 0 0", "0 0 5"}) {
    SCOPED_TRACE(line);
    DisplayAfter(std::string("12 GTO CHS ") + line);
    Keys("ENTER ENTER");  // the first may only remove a message
    EXPECT_EQ(M().X.re, 12.0);
    EXPECT_EQ(M().Y.re, 12.0);
  }
}

struct DisplayModeCase {
  const char* keys;
  int mode;
  int digits;
};

// The first digit after the mode key is its operand and the 2 starts a new number. Since ENTER
// left the lift disabled and the mode change keeps it so, the 2 replaces X and Z stays 0; an
// enabled lift would have pushed a 1 into Z.
TEST_F(PrefixTest, DisplayModeDigitsKeepTheStackLift) {
  const DisplayModeCase cases[] = {
      {"f 7 5", kModeFix, 5}, {"f 8 2", kModeSci, 2},     {"f 9 0", kModeEng, 0},
      {"f 7 9", kModeFix, 9}, {"RCL f 8 3", kModeSci, 3}, {"STO f 9 1", kModeEng, 1},
  };
  for (const DisplayModeCase& c : cases) {
    SCOPED_TRACE(c.keys);
    DisplayAfter(std::string("1 ENTER ") + c.keys + " 2");
    EXPECT_EQ(M().Mode.DisplayMode, c.mode);
    EXPECT_EQ(M().Mode.DisplayDigits, c.digits);
    EXPECT_EQ(Display(), "2");  // still overwrites the copy ENTER made
    EXPECT_EQ(M().Y.re, 1.0);
    EXPECT_EQ(M().Z.re, 0.0);
  }
  DisplayAfter("1 ENTER 3 + f 7 2 9");
  EXPECT_EQ(M().Y.re, 4.0);  // an enabled lift stays enabled
}

// Setting the digits closes the entry, so the display is formatted at once. The rounding is
// confined to the display: X keeps 1.23456.
TEST_F(PrefixTest, DisplayModeDigitEndsTheEntry) {
  EXPECT_EQ(DisplayAfter("1.23456 f 7 2"), "1.23");
  EXPECT_EQ(M().X.re, 1.23456);
}

struct IndexedDigitsCase {
  double ri;
  int digits;
};

TEST_F(PrefixTest, DisplayModeFromIndexRegisterIsClamped) {
  const IndexedDigitsCase cases[] = {{5.7, 5}, {-3.0, 0}, {12.0, 9}, {0.0, 0}, {9.0, 9}};
  for (const IndexedDigitsCase& c : cases) {
    SCOPED_TRACE(c.ri);
    session = std::make_unique<BatchSession>();
    M().Registers[kRegisterI] = MakeNumber(c.ri);
    Keys("f 8 TAN");
    EXPECT_EQ(M().Mode.DisplayMode, kModeSci);
    EXPECT_EQ(M().Mode.DisplayDigits, c.digits);
  }
  // Runs in the session of the last loop pass, which is why the mode is still SCI. The descriptor
  // must be refused before the mode is changed.
  M().Registers[kRegisterI] = MakeDescriptor(2);
  Keys("f 7 TAN");
  EXPECT_EQ(Display(), "ERROR 1");
  EXPECT_EQ(M().Mode.DisplayMode, kModeSci);
}

TEST_F(PrefixTest, FlagsFromDigitsAndIndexRegister) {
  Keys("g 4 3");
  EXPECT_TRUE(Flag(3));
  Keys("g 5 3");
  EXPECT_FALSE(Flag(3));

  // The flag number is the integer part of |RI|, so -3.7 means flag 3. Numbers past the last flag,
  // such as 12 or -10, are ignored without an error, where the display digits would be clamped.
  const struct {
    double ri;
    int flag;  // -1: no flag changes
  } cases[] = {{-3.7, 3}, {0.2, 0}, {9.9, 9}, {12.0, -1}, {-10.0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ri);
    session = std::make_unique<BatchSession>();
    M().Registers[kRegisterI] = MakeNumber(c.ri);
    Keys("g 4 TAN");
    // With c.flag at -1 the comparison is false for each f, so the loop then demands that no flag
    // at all was set.
    for (int f = 0; f < kFlagCount; ++f) EXPECT_EQ(Flag(f), f == c.flag) << f;
    Keys("g 5 TAN");
    for (int f = 0; f < kFlagCount; ++f) EXPECT_FALSE(Flag(f)) << f;
  }
  M().Registers[kRegisterI] = MakeDescriptor(0);
  Keys("g 4 TAN");
  EXPECT_EQ(Display(), "ERROR 1");
}

// f TAN builds 1 + 2i. Setting flag 8 again while complex mode is on must not disturb the 2,
// whereas after clearing the flag no imaginary part is left in X.
TEST_F(PrefixTest, SettingComplexFlagClearsImaginaryPartsOnlyWhenTurningOn) {
  Keys("1 ENTER 2 f TAN");
  EXPECT_EQ(M().X.im, 2.0);
  Keys("g 4 8");
  EXPECT_EQ(M().X.im, 2.0);
  Keys("g 5 8");
  EXPECT_FALSE(Flag(kFlagComplex));
  EXPECT_EQ(M().X.im, 0.0);
  Keys("g 4 8");
  EXPECT_TRUE(Flag(kFlagComplex));
}

// (i) addresses the register named by the integer part of |RI|.
struct IndirectCase {
  double ri;
  int index;  // -1: "ERROR 3"
};

// Fractions are dropped, not rounded: 65.9 still reaches register 65, the highest allowed, and 66
// is the first value refused. The sign is ignored in both directions, so -3.7 names register 3 and
// -80 fails as 80 would.
const IndirectCase kIndirectCases[] = {{2.7, 2}, {13.0, 13}, {65.9, 65},  {-3.7, 3},
                                       {0.0, 0}, {66.0, -1}, {-80.0, -1}, {70.0, -1}};

// Gives the (i) tests a known calculator in which a wrong register or a disturbed stack shows up
// by value. Prepare has to run before each operation under test, because it replaces the session
// and the checks assume its numbers.
class PrefixIndirect : public CalculatorTest {
 protected:
  void Prepare(double ri) {
    session = std::make_unique<BatchSession>();
    // Each register gets a value that names it, 1000 + r, so a recalled 1013 can only have come
    // from register 13.
    for (int r = 0; r < kRegisterI; ++r) M().Registers[r] = MakeNumber(1000 + r);
    M().Registers[kRegisterI] = MakeNumber(ri);
    Keys("4 ENTER 5");
  }
  // A failed (i) must be free of side effects: X and Y still hold the 5 and 4 from Prepare, and
  // the registers below RI are untouched.
  void ExpectError() {
    EXPECT_EQ(Display(), "ERROR 3");
    EXPECT_EQ(M().X.re, 5.0);
    EXPECT_EQ(M().Y.re, 4.0);
    for (int r = 0; r < kRegisterI; ++r) EXPECT_EQ(M().Registers[r].re, 1000 + r) << r;
  }
};

TEST_F(PrefixIndirect, RecallStoreAndExchange) {
  for (const IndirectCase& c : kIndirectCases) {
    SCOPED_TRACE(c.ri);
    Prepare(c.ri);
    Keys("RCL COS");
    // An index that is out of range ends the case here after the recall;
    // FailedIndirectErrorsOnEveryPath covers the store, exchange and arithmetic forms.
    if (c.index < 0) {
      ExpectError();
      continue;
    }
    EXPECT_EQ(M().X.re, 1000 + c.index);
    EXPECT_EQ(M().Y.re, 5.0);

    Prepare(c.ri);
    Keys("STO COS");
    EXPECT_EQ(M().Registers[c.index].re, 5.0);
    EXPECT_EQ(M().X.re, 5.0);

    // An exchange does not lift the stack: the 5 goes into the register, the register's value
    // comes into X, and Y keeps its 4. The recall above pushed the 5 into Y instead.
    Prepare(c.ri);
    Keys("f 4 COS");
    EXPECT_EQ(M().Registers[c.index].re, 5.0);
    EXPECT_EQ(M().X.re, 1000 + c.index);
    EXPECT_EQ(M().Y.re, 4.0);
  }
}

TEST_F(PrefixIndirect, FailedIndirectErrorsOnEveryPath) {
  for (const char* keys : {"STO COS", "f 4 COS", "RCL + COS", "STO * COS", "RCL f COS"}) {
    SCOPED_TRACE(keys);
    Prepare(66.0);
    Keys(keys);
    ExpectError();
  }
}

TEST_F(PrefixIndirect, ErrorDropsTheRecallPrefix) {
  Prepare(70.0);
  // If the error left RCL pending, the 5 would be taken as its operand and bring 1005 from
  // register 5 into X.
  Keys("RCL COS 5");
  EXPECT_EQ(Display(), "5.0000");  // the 5 only removed the message
  EXPECT_EQ(M().X.re, 5.0);
  EXPECT_EQ(M().Y.re, 4.0);
  Keys("6");
  EXPECT_EQ(Display(), "6");
}

// Register 20 starts at 1020, so STO + makes it 1025 and leaves X at 5. RCL - then computes 5 -
// 1025 in X without a lift, which is why Y is still 4.
TEST_F(PrefixIndirect, RegisterArithmeticThroughIndex) {
  Prepare(20.0);
  Keys("STO + COS");
  EXPECT_EQ(M().Registers[20].re, 1025.0);
  Keys("RCL - COS");
  EXPECT_EQ(M().X.re, 5.0 - 1025.0);
  EXPECT_EQ(M().Y.re, 4.0);
}

TEST_F(PrefixIndirect, IndexRegisterItselfThroughI) {
  Prepare(2.5);
  Keys("STO TAN");
  EXPECT_EQ(M().Registers[kRegisterI].re, 5.0);
  Keys("RCL TAN");
  EXPECT_EQ(M().X.re, 5.0);
  EXPECT_EQ(M().Y.re, 5.0);
  Keys("9 STO * TAN");
  EXPECT_EQ(M().Registers[kRegisterI].re, 45.0);
  Keys("RCL / TAN");
  EXPECT_EQ(M().X.re, 0.2);
  Keys("f 4 TAN");
  EXPECT_EQ(M().X.re, 45.0);
  EXPECT_EQ(M().Registers[kRegisterI].re, 0.2);
}

TEST_F(PrefixIndirect, DimensionsAndGPrefixesNeedADescriptor) {
  Prepare(3.0);
  Keys("RCL SIN COS");
  EXPECT_EQ(M().X.re, 65.0);  // the highest register (i) reaches
  EXPECT_EQ(M().Y.re, 5.0);
  Prepare(3.0);
  Keys("f SIN TAN");
  EXPECT_EQ(Display(), "ERROR 11");
  Prepare(3.0);
  Keys("RCL SIN TAN");
  EXPECT_EQ(Display(), "ERROR 11");
  // With a plain number in RI, RCL g (i) is dropped as a cancelled prefix: the 5 is redisplayed
  // and the stack does not move, unlike the dimension keys above, which report an error.
  Prepare(3.0);
  Keys("RCL g COS");
  EXPECT_EQ(Display(), "5.0000");
  EXPECT_EQ(M().X.re, 5.0);
  EXPECT_EQ(M().Y.re, 4.0);
}

TEST_F(PrefixIndirect, DescriptorInIndexNamesItsMatrix) {
  Prepare(0.0);
  M().Registers[kRegisterI] = MakeDescriptor(2);
  M().Matrices[2].rows = 3;
  M().Matrices[2].cols = 4;
  Keys("RCL SIN TAN");
  // Recalling dimensions pushes two numbers, with the columns in X and the rows in Y.
  EXPECT_EQ(M().X.re, 4.0);
  EXPECT_EQ(M().Y.re, 3.0);
  Keys("RCL TAN");  // I itself recalls the descriptor
  EXPECT_EQ(M().X.tag, kTagMatrix);
  EXPECT_EQ(M().X.re, 2.0);
}

// The letter keys select a matrix by number: EXP is 1 and 1/X is 4. A descriptor carries that
// number in its real part. RCL SIN pushes two values, so the descriptor recalled before it ends up
// in Z.
TEST_F(PrefixTest, LetterOperandsOfMatrixPrefixes) {
  M().Matrices[1].rows = 2;
  M().Matrices[1].cols = 5;
  Keys("7 RCL CHS EXP");
  EXPECT_EQ(M().X.tag, kTagMatrix);
  EXPECT_EQ(M().X.re, 1.0);
  EXPECT_EQ(M().Y.re, 7.0);
  Keys("RCL SIN EXP");
  EXPECT_EQ(M().X.re, 5.0);
  EXPECT_EQ(M().Y.re, 2.0);
  EXPECT_EQ(M().Z.tag, kTagMatrix);
  Keys("1 ENTER f EEX 1/X 9");
  EXPECT_EQ(M().Mode.ResultMatrix, 4);
  EXPECT_EQ(Display(), "9");  // RESULT leaves the disabled lift alone
  EXPECT_EQ(M().Y.re, 1.0);
}

struct UserCase {
  bool user;
  const char* keys;
  const char* display;
};

// These programs are empty, so ERROR 4 shows that the key was taken as a label. An f directly
// before the key swaps its two meanings, and g is unaffected by user mode. A longer pending prefix
// such as f 7 is dropped and the key then acts as if unshifted: 16 f 7 SQRT still gives 4 with
// user mode off.
TEST_F(PrefixTest, UserModeRunsLabelsFromTheLetterKeys) {
  const UserCase cases[] = {
      {false, "16 SQRT", "4.0000"},       {true, "16 SQRT", "ERROR 4"},
      {false, "16 f SQRT", "ERROR 4"},    {true, "16 f SQRT", "4.0000"},
      {true, "4 g SQRT", "16.0000"},      {false, "0 EXP", "1.0000"},
      {true, "0 EXP", "ERROR 4"},         {true, "0 f EXP", "1.0000"},
      {true, "2 10^X", "ERROR 4"},        {true, "2 f 10^X", "100.0000"},
      {true, "2 ENTER 3 Y^X", "ERROR 4"}, {true, "2 ENTER 3 f Y^X", "8.0000"},
      {true, "4 1/X", "ERROR 4"},         {true, "4 f 1/X", "0.2500"},
      {true, "16 f 7 SQRT", "ERROR 4"},   {false, "16 f 7 SQRT", "4.0000"},
      {true, "16 g 4 SQRT", "ERROR 4"},   {true, "16 f GTO SQRT", "ERROR 4"},
      {true, "16 EEX 1 SQRT", "ERROR 4"}, {false, "16 g 6 SQRT", "4.0000"},
  };
  for (const UserCase& c : cases) {
    SCOPED_TRACE(c.keys);
    session = std::make_unique<BatchSession>();
    M().Mode.UserMode = c.user ? 1 : 0;
    Keys(c.keys);
    EXPECT_EQ(Display(), c.display);
  }
}

TEST_F(PrefixTest, UserModeFindsTheLetterLabel) {
  AppendStep(M(), LetterLabelCode(0));
  M().Mode.UserMode = 1;
  Keys("16 SQRT");
  EXPECT_EQ(Display(), "16.0000");  // the label exists: no error, no square root
}

// Were the lift enabled by f RCL, the 2 would push and leave 1 in Z. The second toggle goes
// through RCL f, which must behave like a plain f before RCL.
TEST_F(PrefixTest, UserKeyTogglesUserModeWithoutTouchingTheLift) {
  Keys("1 ENTER f RCL");
  EXPECT_EQ(M().Mode.UserMode, 1);
  Keys("2");
  EXPECT_EQ(M().Y.re, 1.0);
  EXPECT_EQ(M().Z.re, 0.0);
  Keys("RCL f RCL");
  EXPECT_EQ(M().Mode.UserMode, 0);
}

// The position in the table is the prefix state number, so the rows must stay in order. States 0,
// 9 and 16 show no text, and 42 and 43 look the same as plain STO and RCL.
TEST_F(PrefixTest, AnnunciatorTextsOfEveryState) {
  const PrefixAnnunciator expected[kPrefixStates] = {
      {"", "", "", ""},           {"f", "", "", ""},          {"", "g", "", ""},
      {"", "", "RCL", ""},        {"", "", "STO", ""},        {"f", "", "RCL", ""},
      {"f", "", "STO", ""},       {"", "g", "RCL", ""},       {"", "g", "STO", ""},
      {"", "", "", ""},           {"", "", "GTO", ""},        {"f", "", "", "FIX"},
      {"f", "", "", "SCI"},       {"f", "", "", "ENG"},       {"", "g", "", "CF"},
      {"", "g", "", "SF"},        {"", "", "", ""},           {"f", "", "", "HYP"},
      {"f", "", "", "x><"},       {"", "g", "INV", "HYP"},    {"f", "", "", "DIM"},
      {"f", "", "", "MATRIX"},    {"", "", "STO", "MATRIX"},  {"", "", "RCL", "MATRIX"},
      {"", "", "RCL", "DIM"},     {"f", "", "", "RESULT"},    {"f", "", "", "DSE"},
      {"f", "", "", "ISG"},       {"", "g", "F?", ""},        {"f", "", "", "SOLVE"},
      {"", "g", "TEST", ""},      {"", "", "", "GSB"},        {"f", "", "", "LBL"},
      {"", "", "STO +", ""},      {"", "", "STO -", ""},      {"", "", "STO \u00D7", ""},
      {"", "", "STO \u00F7", ""}, {"", "", "RCL +", ""},      {"", "", "RCL -", ""},
      {"", "", "RCL \u00D7", ""}, {"", "", "RCL \u00F7", ""}, {"", "", "GTO", "CHS"},
      {"", "", "STO", ""},        {"", "", "RCL", ""},        {"f", "", "", "INTGRL"},
  };
  for (int n = 0; n < kPrefixStates; ++n) {
    SCOPED_TRACE(n);
    const PrefixAnnunciator& a = PrefixAnnunciators(n);
    EXPECT_EQ(a.f, expected[n].f);
    EXPECT_EQ(a.g, expected[n].g);
    EXPECT_EQ(a.word1, expected[n].word1);
    EXPECT_EQ(a.word2, expected[n].word2);
  }
  // Numbers just outside the table on either side must give blank text instead of reading past its
  // ends.
  EXPECT_EQ(PrefixAnnunciators(-1).word1, "");
  EXPECT_EQ(PrefixAnnunciators(kPrefixStates).word1, "");
}

// State 9 is remembered in ExponentEntry, apart from PrefixState. While it is set, a request for
// state 0 yields 9, which is how EEX f f comes back to the exponent; 0 is reached only after the
// flag is cleared.
TEST_F(PrefixTest, SetPrefixFallsBackToExponentEntry) {
  SetPrefix(M(), 9);
  EXPECT_EQ(M().Work.ExponentEntry, 1);
  SetPrefix(M(), 3);
  EXPECT_EQ(M().Mode.PrefixState, 3);
  SetPrefix(M(), 0);
  EXPECT_EQ(M().Mode.PrefixState, 9);
  M().Work.ExponentEntry = 0;
  SetPrefix(M(), 0);
  EXPECT_EQ(M().Mode.PrefixState, 0);
}

}  // namespace
}  // namespace quillix::testing
