/*
 * Checks how the calculator's state survives in its file: what a save writes, what a start
 * accepts, and what becomes of a file it cannot use. The tests key or patch a state, put it in a
 * temporary directory and usually call Restart(), which replaces the session and runs StartUp on
 * the same path; the result is judged from the report, the machine and the bytes on disk. The
 * offset helpers and Apply serve the patched images, so they must follow the layout EncodeState
 * produces. A separate test covers WrapLines, which breaks dialog text into lines.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <variant>

#include "calculator_fixture.h"
#include "core/keytable.h"
#include "core/program_memory.h"
#include "core/state_codec.h"
#include "core/statefile.h"
#include "core/step_code.h"
#include "shell/state_file_messages.h"
#include "temporary_directory.h"

namespace quillix::testing {
namespace {

// Byte offsets of the file layout.
constexpr std::size_t kStackOffset = 176;
// The stack ends here: 176 + 5 levels of 24 bytes = 296.
constexpr std::size_t kRegistersOffset = 296;
// Registers 0 to 66 come before the matrices: 296 + 67 * 24 = 1904.
constexpr std::size_t kMatricesOffset = 1904;
// Five matrices, A to E, come before the steps: 1904 + 5 * 568 = 4744. A file without a program is
// exactly this long, and each step adds four bytes.
constexpr std::size_t kStepsOffset = 4744;
// One matrix is 64 doubles (512 bytes), eight pivot words from 512, the parity double at 544, then
// rows at 552, columns at 556, decomposed at 560 and the spare word at 564. The patches below add
// these offsets to Matrix().
constexpr std::size_t kMatrixSize = 568;

// Mode words are four bytes each and start the file. Words 0 to 43 fill the 176 bytes before the
// stack, so StepCount, word 11, is at byte 44.
std::size_t ModeWord(int word) {
  return 4 * static_cast<std::size_t>(word);
}
// A stored value takes 24 bytes: the real part at 0, the imaginary part at 8, the tag at 16 and a
// reserved word at 20. The tag of X is therefore at 176 + 72 + 16 = 264.
std::size_t StackLevel(int level) {  // 0 T, 1 Z, 2 Y, 3 X, 4 LAST X
  return kStackOffset + 24 * static_cast<std::size_t>(level);
}
// Uses the same 24-byte value layout as the stack, so + 8 reaches the imaginary part and + 16 the
// tag.
std::size_t Register(int index) {
  return kRegistersOffset + 24 * static_cast<std::size_t>(index);
}
std::size_t Matrix(int index) {
  return kMatricesOffset + kMatrixSize * static_cast<std::size_t>(index);
}

// Writes byte by byte through shifts, so the image comes out the same whatever the byte order of
// the host. The caller must leave room for `size` bytes after `offset`; nothing here checks it.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t bits,
                     int size) {
  for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// One changed field of a file image.
struct Patch {
  // Counted from the start of the file, as returned by the helpers above.
  std::size_t offset;
  // The type held decides how many bytes are replaced: four for an integer, eight for a double.
  // Writing 5 where 5.0 is meant would change only half of a stored number.
  std::variant<std::int32_t, double> value;
};

// Overwrites bytes in place and never lengthens the image. An integer goes through its unsigned
// 32-bit form, so -300 is stored as D4 FE FF FF.
void Apply(std::vector<std::uint8_t>& bytes, const Patch& p) {
  if (const auto* word = std::get_if<std::int32_t>(&p.value)) {
    PutLittleEndian(bytes, p.offset, static_cast<std::uint32_t>(*word), 4);
  } else {
    std::uint64_t bits = 0;
    const double d = std::get<double>(p.value);
    // Copies the bit pattern rather than converting the value, so NaN and infinity reach the file
    // as they are.
    std::memcpy(&bits, &d, sizeof bits);
    PutLittleEndian(bytes, p.offset, bits, 8);
  }
}

// Holds the path of the state file and the steps the tests share: restarting from it, building
// images for it, and checking the recovery from a bad one. Tests may point `file` elsewhere before
// they call Restart().
class StateFileTest : public CalculatorTest {
 protected:
  TemporaryDirectory directory;
  // Initialised from `directory`, so it has to stay declared after it.
  std::filesystem::path file = directory / "qllx121se";

  // A second calculator, started from the file as the next run would be.
  StartUpReport Restart() {
    // The old machine is destroyed here. References taken from M() before a restart dangle
    // afterwards, and only what was written to the file can come back.
    session = std::make_unique<BatchSession>();
    return StartUp(M(), file);
  }

  // Encodes a separate, untouched calculator, so that the one under test is not disturbed.
  std::vector<std::uint8_t> DefaultImage() {
    BatchSession fresh;
    return EncodeState(fresh.Machine());
  }

  // Modes, stack, registers, matrices, a program with dot steps and a return
  // stack: every block of the file holds something.
  void BuildFullState() {
    // Leaves 5 in register 1, SCI with 3 digits, radians, flag 3 and the complex flag, which
    // AFullStateComesBackWhole reads back.
    Keys("5 STO 1 f 8 3 g 8 g 4 3 g 4 8");
    // Records three steps: LBL .5, STO .3 and GTO .5. The line numbers set below depend on there
    // being three.
    Keys("g R/S f SST . 5 STO . 3 GTO . 5 g R/S");
    ModeBlock& b = M().Mode;
    b.UserMode = 1;
    b.SeparatorSwap = 1;
    b.StackWindowShown = 1;
    b.BrightnessOffset = -20;
    b.DisplayColours[2] = Rgb(1, 2, 3);
    b.LayoutIndex = 2;
    b.ResultMatrix = 3;
    b.EvaluationState = 7;
    // The depth says how many return lines are in use. Those lines, like CurrentLine, must not
    // exceed the step count, or the loader would refuse the whole file.
    b.ReturnStackDepth = 2;
    b.ReturnStackLines[0] = 2;
    b.ReturnStackLines[1] = 3;
    b.CurrentLine = 2;
    // The fields are set directly, after the last key, so no later keystroke can move or overwrite
    // them.
    M().X = MakeNumber(1.5, -2.25);
    // A descriptor carries a matrix index in its real part. Here 4 names matrix E, the highest
    // that loads; 5 is refused.
    M().Y = MakeDescriptor(4);
    M().T = Value{7.0, 0.0, kTagNumber, 9};  // reserved words travel with the value
    M().LastX = MakeNumber(9.87654321e-50);
    M().Registers[kRegisterI] = MakeDescriptor(1);
    M().Registers[40] = MakeNumber(-4.2e99, 3.0);
    MatrixBlock& a = M().Matrices[0];
    a.rows = 2;
    a.cols = 3;
    for (int i = 0; i < 6; ++i) a.elements[i] = i + 1;
    MatrixBlock& bm = M().Matrices[1];
    bm.rows = 3;
    bm.cols = 3;
    // A decomposed matrix has to be square, with each pivot inside its order and a finite parity.
    // For this 3 by 3 matrix pivot 2 is the largest allowed.
    bm.decomposed = 1;
    bm.parity = -1.0;
    bm.pivots[0] = 2;
    bm.pivots[1] = 2;
    bm.pivots[2] = 2;
    // Element 8 is the last one in use in a 3 by 3 matrix.
    bm.elements[8] = 0.125;
    bm.spare = 11;
  }

  // A sound file of three steps, the ground the corrupted ones start from.
  std::vector<std::uint8_t> SoundImage() {
    // Keys the steps into whatever program the session already holds, so it yields three steps
    // only on a calculator with an empty program.
    Keys("g R/S 1 2 3 g R/S");
    return EncodeState(M());
  }

  // Checks the whole recovery: the bad bytes moved unchanged to the .bad name, and defaults both
  // in the machine and in a fresh file. It expects the first .bad name, so no earlier one may be
  // left in the directory.
  void ExpectDefaultsAndKeptAside(const StartUpReport& report,
                                  const std::vector<std::uint8_t>& bad) {
    EXPECT_EQ(report.load.outcome, LoadOutcome::Unusable);
    EXPECT_FALSE(report.load.problem.empty());
    // A failed assertion leaves only this helper, not the test that called it. It has to stop here
    // because the lines below dereference keptAside.
    ASSERT_TRUE(report.keptAside.has_value());
    EXPECT_EQ(report.keptAside->filename(), "qllx121se.bad");
    EXPECT_EQ(ReadBytes(*report.keptAside), bad);
    EXPECT_TRUE(report.saved);
    EXPECT_EQ(EncodeState(M()), DefaultImage());
    EXPECT_EQ(ReadBytes(file), DefaultImage());
    EXPECT_EQ(Display(), "0.0000");
  }
};

TEST_F(StateFileTest, AFullStateComesBackWhole) {
  BuildFullState();
  const std::vector<std::int32_t> steps = M().Program.steps;
  ASSERT_EQ(steps.size(), 3u);
  // Taken before the save, so the comparisons cover both that saving leaves this state unchanged
  // and that the restart rebuilds it byte for byte.
  const std::vector<std::uint8_t> written = EncodeState(M());
  ASSERT_TRUE(SaveState(M(), file));
  EXPECT_EQ(ReadBytes(file), written);

  const StartUpReport report = Restart();
  ASSERT_TRUE(report.load.ok()) << report.load.problem;
  EXPECT_EQ(EncodeState(M()), written);
  // StartUp saves right after loading, so a field lost in decoding would already have been lost
  // from the file too.
  EXPECT_EQ(ReadBytes(file), written);  // written back at once, unchanged

  const ModeBlock& b = M().Mode;
  EXPECT_EQ(b.DisplayMode, kModeSci);
  EXPECT_EQ(b.DisplayDigits, 3);
  EXPECT_EQ(b.AngleMode, kAngleRad);
  EXPECT_TRUE(Flag(3));
  EXPECT_TRUE(Flag(kFlagComplex));
  EXPECT_EQ(b.UserMode, 1);
  EXPECT_EQ(b.SeparatorSwap, 1);
  EXPECT_EQ(b.StackWindowShown, 1);
  EXPECT_EQ(b.BrightnessOffset, -20);
  EXPECT_EQ(b.DisplayColours[2], Rgb(1, 2, 3));
  // The stored LayoutIndex must also reach the working layout, which is a field of its own.
  EXPECT_EQ(M().Work.LayoutType, 2);
  EXPECT_EQ(b.ResultMatrix, 3);
  EXPECT_EQ(b.EvaluationState, 7);
  EXPECT_EQ(b.ReturnStackDepth, 2);
  EXPECT_EQ(b.ReturnStackLines[1], 3);
  EXPECT_EQ(b.CurrentLine, 2);

  EXPECT_EQ(M().X.re, 1.5);
  EXPECT_EQ(M().X.im, -2.25);
  EXPECT_TRUE(IsDescriptor(M().Y));
  EXPECT_EQ(M().Y.re, 4.0);
  // The loader does not interpret the reserved word, but has to carry it along.
  EXPECT_EQ(M().T.reserved, 9);
  EXPECT_EQ(M().LastX.re, 9.87654321e-50);
  EXPECT_EQ(M().Registers[1].re, 5.0);
  EXPECT_EQ(M().Registers[40].re, -4.2e99);
  EXPECT_EQ(M().Registers[40].im, 3.0);
  EXPECT_TRUE(IsDescriptor(M().Registers[kRegisterI]));

  EXPECT_EQ(M().Matrices[0].cols, 3);
  EXPECT_EQ(M().Matrices[0].elements[5], 6.0);
  const MatrixBlock& decomposed = M().Matrices[1];
  EXPECT_EQ(decomposed.decomposed, 1);
  EXPECT_EQ(decomposed.parity, -1.0);
  EXPECT_EQ(decomposed.pivots[1], 2);
  EXPECT_EQ(decomposed.elements[8], 0.125);
  EXPECT_EQ(decomposed.spare, 11);

  EXPECT_EQ(M().Program.steps, steps);
  EXPECT_EQ(DecodeStep(M().Program.steps[0]).dot, 1);  // LBL .5
  // The decimal places of a step code hold its parts: 1260 is row 1, column 2, 50 for the dot and
  // prefix 10.
  EXPECT_EQ(M().Program.steps[2], 1260);               // GTO .5
}

TEST_F(StateFileTest, StartingLeavesANewNumberPendingAndDropsTheStoredPrefix) {
  Keys("7 ENTER 8 STO");
  // Makes sure the STO really was left waiting; otherwise finding no prefix after the restart
  // would prove nothing.
  ASSERT_NE(M().Mode.PrefixState, 0);
  ASSERT_TRUE(SaveOnExit(M(), file));
  Restart();
  EXPECT_EQ(M().Mode.PrefixState, 0);
  EXPECT_EQ(Display(), "8.0000");
  Keys("2 +");
  // 8 came back as a finished number, so the digit 2 begins a new one: 8 + 2 = 10. Had entry still
  // been open, the 2 would have been appended to the 8.
  EXPECT_EQ(Display(), "10.0000");  // the 2 lifted 8 into Y
}

TEST_F(StateFileTest, TwelveStepsMakeA4792ByteFile) {
  Keys("g R/S 1 2 3 4 5 6 7 8 9 0 1 2 g R/S");
  ASSERT_EQ(M().Mode.StepCount, 12);
  ASSERT_TRUE(SaveOnExit(M(), file));
  // 4744 bytes before the steps + 12 * 4 = 4792.
  EXPECT_EQ(std::filesystem::file_size(file), 4792u);
  ASSERT_TRUE(Restart().load.ok());
  EXPECT_EQ(M().Mode.StepCount, 12);
  EXPECT_EQ(M().Program.steps[11], EncodeStep(0, DigitCell(2).column, DigitCell(2).row, 0, 0));
}

TEST_F(StateFileTest, AFirstStartWritesTheDefaults) {
  const StartUpReport report = Restart();
  EXPECT_EQ(report.load.outcome, LoadOutcome::Missing);
  EXPECT_FALSE(report.keptAside.has_value());
  EXPECT_TRUE(report.saved);
  EXPECT_EQ(Display(), "0.0000");
  EXPECT_EQ(ReadBytes(file), DefaultImage());
  // The directory holds nothing else, so the first save left neither a temporary nor a .bad file
  // behind.
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"qllx121se"});
}

TEST_F(StateFileTest, BytesAfterTheLastStepAreIgnored) {
  std::vector<std::uint8_t> bytes = SoundImage();
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
  WriteBytes(file, bytes);
  ASSERT_TRUE(Restart().load.ok());
  EXPECT_EQ(M().Mode.StepCount, 3);
  // The save made during the start writes only the three known steps, so the five extra bytes are
  // gone: 4744 + 3 * 4 = 4756.
  EXPECT_EQ(std::filesystem::file_size(file), kStepsOffset + 12);
}

TEST_F(StateFileTest, AFileCutTo200BytesStartsFromTheDefaults) {
  Keys("5 STO 1");
  std::vector<std::uint8_t> bytes = EncodeState(M());
  // Cuts the file just after its first stack level: 176 + 24 = 200.
  bytes.resize(200);
  WriteBytes(file, bytes);
  ExpectDefaultsAndKeptAside(Restart(), bytes);
  // The replacement holds the defaults, which have no steps, so it ends where the steps would
  // begin.
  EXPECT_EQ(std::filesystem::file_size(file), kStepsOffset);
}

TEST_F(StateFileTest, AStepCountBeyondTheStepsPresentStartsFromTheDefaults) {
  std::vector<std::uint8_t> bytes = SoundImage();
  Apply(bytes, {ModeWord(11), std::int32_t{4}});  // four steps promised, three follow
  WriteBytes(file, bytes);
  const StartUpReport report = Restart();
  ExpectDefaultsAndKeptAside(report, bytes);
  EXPECT_NE(report.load.problem.find("StepCount 4"), std::string::npos) << report.load.problem;
}

// Each case damages one thing in an otherwise sound image of three steps. With that program 3 is
// the last valid line, so 4 is the first CurrentLine refused. Where a check depends on other
// fields, the case sets those as well: a return line is examined only within the depth, and a
// matrix element only within rows and columns.
TEST_F(StateFileTest, EveryUnusableFieldStartsFromTheDefaults) {
  const struct {
    // Text that must occur in the reported problem, so that a file refused for some other reason
    // fails the case.
    const char* field;
    // Step codes are patched whole: 98 is prefix 48 plus 50 for the dot, 4300 has row 4 in its
    // thousands, and 30300 has label 3 in its ten-thousands, where 0 to 2 are valid.
    std::vector<Patch> patches;
  } cases[] = {
      {"PrefixState", {{ModeWord(0), std::int32_t{45}}}},
      {"LayoutIndex", {{ModeWord(2), std::int32_t{5}}}},
      {"EntryState", {{ModeWord(3), std::int32_t{-1}}}},
      {"DisplayMode", {{ModeWord(4), std::int32_t{3}}}},
      {"AngleMode", {{ModeWord(5), std::int32_t{3}}}},
      {"ResultMatrix", {{ModeWord(8), std::int32_t{5}}}},
      {"DisplayDigits", {{ModeWord(9), std::int32_t{10}}}},
      {"CurrentLine", {{ModeWord(10), std::int32_t{4}}}},
      {"CurrentLine", {{ModeWord(10), std::int32_t{-1}}}},
      {"StepCount", {{ModeWord(11), std::int32_t{-1}}}},
      {"StepCount", {{ModeWord(11), std::int32_t{1000}}}},
      {"ReturnStack depth", {{ModeWord(20), std::int32_t{8}}}},
      {"ReturnStack line 2", {{ModeWord(20), std::int32_t{2}}, {ModeWord(14), std::int32_t{4}}}},
      {"EvaluationState", {{ModeWord(21), std::int32_t{16}}}},
      {"flag 9", {{ModeWord(34), std::int32_t{2}}}},
      {"the tag of stack level X", {{StackLevel(3) + 16, std::int32_t{2}}}},
      {"names no matrix", {{Register(5) + 16, std::int32_t{1}}, {Register(5), 5.0}}},
      {"names no matrix", {{StackLevel(4) + 16, std::int32_t{1}}, {StackLevel(4), 2.5}}},
      {"names no matrix", {{Register(66) + 16, std::int32_t{1}}, {Register(66), -1.0}}},
      {"stack level X is not a number", {{StackLevel(3), std::nan("")}}},
      {"register 66 is not a number", {{Register(66), -HUGE_VAL}}},
      {"register 7 is not a number", {{Register(7) + 8, HUGE_VAL}}},
      // Finite, but no number the calculator holds: beyond the display's range,
      // below its smallest magnitude, or more than ten digits.
      {"stack level X is not a number", {{StackLevel(3), DBL_MAX}}},
      {"stack level X is not a number", {{StackLevel(3), 5e-324}}},
      {"stack level Y is not a number", {{StackLevel(2), -1e100}}},
      {"stack level LAST X is not a number", {{StackLevel(4), 1e-100}}},
      {"register 3 is not a number", {{Register(3), 1.23456789012}}},
      {"register 9 is not a number", {{Register(9) + 8, 9.9999999999e99}}},
      {"SeparatorSwap", {{ModeWord(1), std::int32_t{2}}}},
      {"UserMode", {{ModeWord(6), std::int32_t{-1}}}},
      {"BrightnessOffset", {{ModeWord(23), std::int32_t{INT_MAX}}}},
      {"BrightnessOffset", {{ModeWord(23), std::int32_t{-256}}}},
      {"StackWindowShown", {{ModeWord(35), std::int32_t{2}}}},
      {"display colour 0", {{ModeWord(38), std::int32_t{-1}}}},
      {"display colour 4", {{ModeWord(42), std::int32_t{0x1000000}}}},
      {"matrix E element 5",
       {{Matrix(4) + 552, std::int32_t{2}},
        {Matrix(4) + 556, std::int32_t{3}},
        {Matrix(4) + 40, std::nan("")}}},
      {"matrix A parity",
       {{Matrix(0) + 552, std::int32_t{1}},
        {Matrix(0) + 556, std::int32_t{1}},
        {Matrix(0) + 560, std::int32_t{1}},
        {Matrix(0) + 544, std::nan("")}}},
      {"matrix A rows", {{Matrix(0) + 552, std::int32_t{65}}}},
      {"matrix C columns", {{Matrix(2) + 556, std::int32_t{-1}}}},
      {"more than 64 elements",
       {{Matrix(4) + 552, std::int32_t{9}}, {Matrix(4) + 556, std::int32_t{8}}}},
      {"matrix B decomposed", {{Matrix(1) + 560, std::int32_t{2}}}},
      {"not square",
       {{Matrix(1) + 552, std::int32_t{2}},
        {Matrix(1) + 556, std::int32_t{3}},
        {Matrix(1) + 560, std::int32_t{1}}}},
      {"matrix D pivot 1",
       {{Matrix(3) + 552, std::int32_t{2}},
        {Matrix(3) + 556, std::int32_t{2}},
        {Matrix(3) + 560, std::int32_t{1}},
        {Matrix(3) + 516, std::int32_t{2}}}},
      {"line 1", {{kStepsOffset, std::int32_t{-300}}}},
      {"line 2", {{kStepsOffset + 4, std::int32_t{45}}}},     // prefix 45
      {"line 2", {{kStepsOffset + 4, std::int32_t{98}}}},     // prefix 48 with a dot
      {"line 3", {{kStepsOffset + 8, std::int32_t{4300}}}},   // row 4
      {"line 3", {{kStepsOffset + 8, std::int32_t{30300}}}},  // a fourth label
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Gives SoundImage an empty program to key its three steps into.
    session = std::make_unique<BatchSession>();
    std::vector<std::uint8_t> bytes = SoundImage();
    for (const Patch& p : c.patches) Apply(bytes, p);
    // Without this the second case would be kept aside as .bad.2, and the check for the .bad name
    // would fail.
    std::filesystem::remove(file.string() + ".bad");
    WriteBytes(file, bytes);
    const StartUpReport report = Restart();
    ExpectDefaultsAndKeptAside(report, bytes);
    EXPECT_NE(report.load.problem.find(c.field), std::string::npos) << report.load.problem;
  }
}

// The control for the corrupted files: if the unpatched image were refused, every case above could
// pass for the wrong reason.
TEST_F(StateFileTest, TheSoundGroundOfTheCorruptedFilesLoads) {
  WriteBytes(file, SoundImage());
  EXPECT_TRUE(Restart().load.ok());
}

// The accepting side of limits whose refusing side is tested above: ten digits up to
// 9.999999999e99, magnitudes down to 1e-99, brightness down to -255 where -256 is refused, and
// colours up to 0xFFFFFF where 0x1000000 is refused.
TEST_F(StateFileTest, TheEdgesOfWhatTheCalculatorHoldsLoad) {
  std::vector<std::uint8_t> bytes = SoundImage();
  for (const Patch& p : std::vector<Patch>{{StackLevel(3), 9.999999999e99},
                                           {StackLevel(2), -1e-99},
                                           {Register(4) + 8, -9.999999999e-99},
                                           {ModeWord(23), std::int32_t{-255}},
                                           {ModeWord(38), std::int32_t{0xFFFFFF}}}) {
    Apply(bytes, p);
  }
  WriteBytes(file, bytes);
  const StartUpReport report = Restart();
  ASSERT_TRUE(report.load.ok()) << report.load.problem;
  EXPECT_EQ(M().X.re, 9.999999999e99);
  EXPECT_EQ(M().Mode.BrightnessOffset, -255);
}

// SST held as a step (no key records it; an older listing loader let it in)
// keeps the file and the program: run, it steps nothing, where it once ran
// itself again until the calculator crashed.
TEST_F(StateFileTest, SingleStepsHeldAsStepsLoadAndRunAsNothing) {
  Keys("g R/S 1 2 3 g R/S");
  // Row 1, column 9 in all its variants: label digit 0, 1 or 2, with or without 50 for the dot,
  // and 0 or 9 in the units, which makes 3 * 2 * 2 = 12 forms.
  const std::vector<std::int32_t> forms = {1900,  1909,  1950,  1959,  11900, 11909,
                                           11950, 11959, 21900, 21909, 21950, 21959};
  std::vector<std::int32_t> program = {2300, 2400};  // 1 ENTER, then every form, then 2
  program.insert(program.end(), forms.begin(), forms.end());
  program.push_back(2200);
  // No key can record these steps, so they are put in directly. The program must then be told
  // through StepsChanged and StepCount set to match, because the loader compares the count with
  // the steps present.
  M().Program.steps = program;
  StepsChanged(M().Program);
  M().Mode.StepCount = static_cast<std::int32_t>(program.size());
  M().Mode.CurrentLine = 0;
  const std::vector<std::uint8_t> bytes = EncodeState(M());
  WriteBytes(file, bytes);
  const StartUpReport report = Restart();
  ASSERT_TRUE(report.load.ok()) << report.load.problem;
  EXPECT_FALSE(report.keptAside.has_value());
  EXPECT_EQ(M().Program.steps, program);
  Keys("R/S");
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  EXPECT_EQ(M().X.re, 2.0);  // the run went through every form to the last step
  EXPECT_EQ(M().Y.re, 1.0);
  Keys("SST SST SST");  // the keyboard's SST executes the SST step at line 003 too
  EXPECT_EQ(M().Mode.CurrentLine, 4);
  EXPECT_EQ(M().Program.steps, program);
}

TEST_F(StateFileTest, FieldsOutsideTheirRangeButNeverUsedAsIndicesStay) {
  // Stale return lines above the depth, the spare word, pivots and parity of a
  // matrix that is not decomposed, elements beyond its size and the reserved
  // words are not checked.
  std::vector<std::uint8_t> bytes = SoundImage();
  // The image has a return depth of 0 and a matrix A without rows or columns. Word 19 is thus an
  // unused return line, and byte 80 of the matrix, its element 10, lies outside its size. Raising
  // the depth or the size would bring these values under the loader's checks.
  for (const Patch& p : std::vector<Patch>{{ModeWord(19), std::int32_t{900}},
                                           {ModeWord(7), std::int32_t{-5}},
                                           {ModeWord(36), std::nan("")},
                                           {ModeWord(43), std::int32_t{123}},
                                           {Matrix(0) + 80, HUGE_VAL},
                                           {Matrix(0) + 512, std::int32_t{-7}},
                                           {Matrix(0) + 544, std::nan("")},
                                           {Matrix(0) + 564, std::int32_t{-1}}}) {
    Apply(bytes, p);
  }
  WriteBytes(file, bytes);
  ASSERT_TRUE(Restart().load.ok());
  // Kept as read rather than cleaned up, so the value survives the save that follows every load.
  EXPECT_EQ(M().Mode.ReturnStackLines[6], 900);
  EXPECT_EQ(M().Mode.Reserved7, 0);  // cleared at every start
  EXPECT_EQ(M().Mode.Reserved43, 123);
}

// Files kept aside must never replace one another, since an earlier one may hold the only copy of
// lost work. The second therefore gets a number, and both are compared with what was put in.
TEST_F(StateFileTest, EachUnusableFileGetsItsOwnName) {
  WriteBytes(file, {1});
  ASSERT_EQ(Restart().keptAside->filename(), "qllx121se.bad");
  WriteBytes(file, {2});
  ASSERT_EQ(Restart().keptAside->filename(), "qllx121se.bad.2");
  EXPECT_EQ(ReadBytes(directory / "qllx121se.bad"), std::vector<std::uint8_t>{1});
  EXPECT_EQ(ReadBytes(directory / "qllx121se.bad.2"), std::vector<std::uint8_t>{2});
}

TEST_F(StateFileTest, TheResetWritesTheFile) {
  Restart();
  Keys("5 STO 1 ON");
  ASSERT_TRUE(SaveOnExit(M(), file));
  Restart();
  // Shows that the file holds something other than the defaults before the reset is keyed.
  ASSERT_EQ(M().Registers[1].re, 5.0);
  Keys("15 RCL g ON");
  EXPECT_EQ(Display(), "PR ERROR");
  // No save is called after the reset, so the keystroke itself wrote the file, at the path this
  // session was given by StartUp.
  EXPECT_EQ(ReadBytes(file), DefaultImage());
}

TEST_F(StateFileTest, SavingOnExitEndsANumberBeingKeyed) {
  Restart();
  // The 12 is still being keyed when the save begins. It must arrive as a finished number in X,
  // with 4 in Y.
  Keys("4 ENTER 12");
  ASSERT_TRUE(SaveOnExit(M(), file));
  Restart();
  EXPECT_EQ(M().Mode.EntryState, kComputed);
  EXPECT_EQ(M().X.re, 12.0);
  EXPECT_EQ(M().Y.re, 4.0);
}

// Lets writes past `bytes` fail as on a full disk, for the life of the object.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead, so this has to come before the limit is lowered.
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    // Only the soft limit is lowered. A process may raise that again up to its hard limit without
    // privileges, which the destructor relies on.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undoes the constructor in reverse: the limit is lifted before the signal gets its old handler
  // back, so no write can meet the limit with the default action in force.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousHandler_);
  }
  // A copy would restore the limit and the handler a second time, when it is destroyed.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

TEST_F(StateFileTest, AFailedExitWriteKeepsThePreviousFileWhole) {
  Restart();
  // Ten steps: 4744 + 10 * 4 = 4784.
  Keys("5 STO 1 g R/S 1 2 3 4 5 6 7 8 9 0 g R/S");  // 4784 bytes
  ASSERT_TRUE(SaveOnExit(M(), file));
  const std::vector<std::uint8_t> before = ReadBytes(file);
  // Adds ten more steps to the same program: 4744 + 20 * 4 = 4824, which is past the 4800 bytes
  // allowed below.
  Keys("7 STO 1 g R/S 1 2 3 4 5 6 7 8 9 0 g R/S");  // 4824 bytes
  std::string error;
  {
    // The defaults (4744 bytes) would still fit: writing them over the old
    // file instead would lose it.
    FileSizeLimit fullDisk(4800);
    EXPECT_FALSE(SaveOnExit(M(), file, &error));
  }
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"qllx121se"});  // no temporary left
  Restart();
  // The restart finds 5, from the earlier save, and not the 7 that could not be written.
  EXPECT_EQ(M().Registers[1].re, 5.0);
}

TEST_F(StateFileTest, AFailedStartWriteIsReported) {
  // The parent folder does not exist, so there is nothing to load and nowhere to write. The path
  // still counts as in use, unlike the refused ones in the next test, and only the save reports a
  // failure.
  file = directory / "missing" / "qllx121se";
  const StartUpReport report = Restart();
  EXPECT_TRUE(report.fileInUse);
  EXPECT_FALSE(report.saved);
  EXPECT_FALSE(report.saveError.empty());
  EXPECT_EQ(Display(), "0.0000");
}

// What stands at the path must be neither read as a state, moved aside nor replaced. Outcome
// Refused differs from Unusable in just this: no .bad file, no defaults written, and the path is
// dropped for the whole session.
TEST_F(StateFileTest, SomethingOtherThanARegularFileIsLeftAsItIs) {
  // Directories, FIFOs and sockets stand in for device nodes.
  const struct {
    const char* name;
    // The path the calculator is started with, relative to the case's own directory. It may differ
    // from the `stateFile` handed to `make`, so the cases with another path build theirs from
    // `dir`.
    std::string path;
    void (*make)(const std::filesystem::path& stateFile, const std::filesystem::path& dir);
  } cases[] = {
      {"directory", "qllx121se",
       [](const auto& f, const auto&) { std::filesystem::create_directory(f); }},
      {"directory named with a slash", "sub/",
       [](const auto&, const auto& d) { std::filesystem::create_directory(d / "sub"); }},
      {"FIFO", "qllx121se", [](const auto& f, const auto&) { ::mkfifo(f.c_str(), 0600); }},
      {"socket", "qllx121se", [](const auto& f, const auto&) { MakeSocket(f); }},
      {"path through a regular file", "plain/qllx121se",
       [](const auto&, const auto& d) {
         WriteBytes(d / "plain", {1, 2, 3});
       }},
      {"link to a directory", "qllx121se",
       [](const auto& f, const auto& d) {
         std::filesystem::create_directory(d / "target");
         std::filesystem::create_symlink("target", f);
       }},
      {"loop of links", "qllx121se",
       [](const auto& f, const auto& d) {
         std::filesystem::create_symlink("other", f);
         std::filesystem::create_symlink("qllx121se", d / "other");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory place;
    file = place / c.path;
    c.make(place / "qllx121se", place.Path());
    // Taken after the case is set up and before the start, so any entry added, renamed or removed
    // by the calculator shows as a difference.
    const std::vector<std::string> before = Listing(place.Path());
    const StartUpReport report = Restart();
    EXPECT_EQ(report.load.outcome, LoadOutcome::Refused);
    EXPECT_FALSE(report.load.problem.empty());
    EXPECT_FALSE(report.fileInUse);
    EXPECT_FALSE(report.keptAside.has_value());
    EXPECT_FALSE(report.saved);
    EXPECT_EQ(Display(), "0.0000");
    Keys("5 STO 1 15 RCL g ON");  // a reset writes nothing either
    EXPECT_EQ(Listing(place.Path()), before);
  }
}

TEST_F(StateFileTest, ThroughASymbolicLinkTheFileItLeadsToIsWritten) {
  std::filesystem::create_directory(directory / "real");
  const std::filesystem::path target = directory / "real" / "state";
  Keys("5 STO 1");
  ASSERT_TRUE(SaveState(M(), target));
  // A relative link target is resolved from the folder that holds the link, here the test
  // directory.
  std::filesystem::create_symlink("real/state", file);
  ASSERT_TRUE(Restart().load.ok());
  EXPECT_EQ(M().Registers[1].re, 5.0);
  Keys("7 STO 2");
  ASSERT_TRUE(SaveOnExit(M(), file));
  // A save that renamed its new file onto this path would replace the link and leave the target
  // stale, so the link has to be followed first.
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_EQ(ReadBytes(target), EncodeState(M()));
  // No temporary file is left beside the link.
  EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"qllx121se", "real"}));
  // An unusable file behind the link is kept aside beside itself.
  WriteBytes(target, {1, 2, 3});
  const StartUpReport report = Restart();
  ASSERT_TRUE(report.keptAside.has_value());
  EXPECT_EQ(*report.keptAside, directory / "real" / "state.bad");
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_EQ(ReadBytes(target), DefaultImage());
}

// Whatever the calculator can reach by itself has to pass the loader's checks. Each case brings
// the machine into such a state, saves it, and expects the restart to accept it and encode it to
// the same bytes.
TEST_F(StateFileTest, WhatTheMachineKeepsLoadsAgain) {
  // Each leaves a state that was once saved and then refused at the next
  // start, losing everything in it.
  const struct {
    const char* what;
    const char* keys;
    // Sets up what keys alone do not, before they are pressed; null when the keys are enough.
    void (*before)(MachineState&);
  } cases[] = {
      // A run started at line 000 of an empty program.
      {"GSB (i) into an empty program", "7 STO 5 .5 CHS STO TAN GSB TAN", nullptr},
      // An LU factor keeps full precision in its matrix; recalled, it has ten
      // digits like every number in the stack.
      {"an LU factor recalled", "1 STO 0 STO 1 RCL SQRT",
       [](MachineState& m) {
         // A 1 by 1 decomposed matrix whose element 1/3 has more digits than a stack value may
         // hold. Matrix elements are not held to ten digits, but X is, so RCL must round it or the
         // saved file would be refused.
         MatrixBlock& a = m.Matrices[0];
         a.rows = 1;
         a.cols = 1;
         a.decomposed = 1;
         a.parity = 1.0;
         a.elements[0] = 1.0 / 3.0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    session = std::make_unique<BatchSession>();
    if (c.before != nullptr) c.before(M());
    Keys(c.keys);
    std::string error;
    ASSERT_TRUE(SaveOnExit(M(), file, &error)) << error;
    const std::vector<std::uint8_t> saved = ReadBytes(file);
    const StartUpReport report = Restart();
    ASSERT_TRUE(report.load.ok()) << report.load.problem;
    EXPECT_EQ(EncodeState(M()), saved);
    // Guards against an empty pass: the keys must have left something in X.
    EXPECT_NE(M().X.re, 0.0);
  }
}

// A save checks the state before it touches the file. Writing it anyway would replace a good file
// with one the next start sets aside.
TEST_F(StateFileTest, AStateTheLoaderWouldRefuseIsNotWritten) {
  Keys("5 STO 1");
  ASSERT_TRUE(SaveState(M(), file));
  const std::vector<std::uint8_t> before = ReadBytes(file);
  M().Mode.CurrentLine = 1;  // past the end of an empty program
  std::string error;
  EXPECT_FALSE(SaveState(M(), file, &error));
  EXPECT_NE(error.find("CurrentLine is 1"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(StateFileTest, ASaveRemovesTheTemporariesOfSavesKilledMidway) {
  // These differ from a temporary name, which is the state file's name, a dot, six letters or
  // digits, and .saving: abc12 has five characters, ab-123 a hyphen, and the one starting with
  // other belongs to another file. in2use does match, and only its lock keeps it.
  const std::vector<std::string> kept = {
      "qllx121se.bad",          "qllx121se.backup",  // the user's
      "qllx121se.abc12.saving", "qllx121se.ab-123.saving",
      "other.Ab12Cd.saving",    "qllx121se.in2use.saving",  // locked: a save in progress
  };
  for (const std::string& name : kept) WriteBytes(directory / name, {1});
  // This name and the next have the full form and no lock, so both must go, whether or not they
  // hold any bytes.
  WriteBytes(directory / "qllx121se.Xy9Q0z.saving", {1, 2});
  WriteBytes(directory / "qllx121se.000000.saving", {});
  // flock locks belong to the open file, so this descriptor keeps out the one the save opens,
  // although both are in the same process.
  const int inUse = ::open((directory / "qllx121se.in2use.saving").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(inUse, LOCK_EX), 0);
  // Stored and asserted only after the descriptor is closed, so a failed save does not leave it
  // open.
  const bool saved = SaveState(M(), file);
  ::close(inUse);
  ASSERT_TRUE(saved);
  std::vector<std::string> expected = kept;
  expected.push_back("qllx121se");
  // The comparison of the two lists depends on their order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(directory.Entries(), expected);
}

}  // namespace
}  // namespace quillix::testing

namespace quillix::testing {
namespace {

TEST(DialogText, LinesFitTheWidthAndLoseNoCharacter) {
  // Longer than two lines and without a space, so the path has to be broken inside the word.
  const std::string path(150, 'p');
  const std::string text = "The calculator could not be saved to /" + path + " (No space left).";
  const std::string wrapped = WrapLines(text, 60);
  std::string joined;
  std::size_t start = 0;
  // Walks the lines by their newlines. With <= a trailing newline still gives one last, empty
  // line, which the check below then catches.
  while (start <= wrapped.size()) {
    std::size_t end = wrapped.find('\n', start);
    if (end == std::string::npos) end = wrapped.size();
    const std::string line = wrapped.substr(start, end - start);
    EXPECT_LE(line.size(), 60u) << line;
    EXPECT_FALSE(line.empty());
    joined += line;
    start = end + 1;
  }
  // Wrapping may turn a space into a line break, so spaces are taken out of both texts before they
  // are compared; any other character lost or added shows.
  std::string squeezed = text;
  std::erase(squeezed, ' ');
  std::erase(joined, ' ');
  EXPECT_EQ(joined, squeezed);
  EXPECT_EQ(WrapLines("short text", 60), "short text");
  // "aaa bbb" is exactly 7 characters, so a line may fill the width completely.
  EXPECT_EQ(WrapLines("aaa bbb ccc", 7), "aaa bbb\nccc");
}

}  // namespace
}  // namespace quillix::testing
