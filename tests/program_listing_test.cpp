// The program listing as text: written as the display lists each step, read
// back (also from hand-typed or pasted text) into the same program memory.

#include "keys/program_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "calculator_fixture.h"
#include "core/keytable.h"
#include "core/program_memory.h"
#include "core/step_code.h"

namespace quillix::testing {
namespace {

// Reads text that must be accepted: a refusal fails the test with the problem described, and the
// caller then gets the steps ReadListing left, which is none.
std::vector<std::int32_t> Read(std::string_view text, int room = kMaxSteps) {
  std::vector<std::int32_t> steps;
  ListingProblem problem;
  EXPECT_TRUE(ReadListing(text, room, steps, problem)) << DescribeListingProblem(problem);
  return steps;
}

// Puts a program into the form SaveSteps writes, so a round trip is judged by its bytes and not
// just by the vector.
std::vector<std::uint8_t> StepBytes(const std::vector<std::int32_t>& steps) {
  ProgramMemory program;
  program.steps = steps;
  ByteWriter out;
  SaveSteps(program, out);
  return out.Bytes();
}

TEST(ProgramListing, RandomProgramsReadBackByteForByte) {
  const std::vector<std::int32_t>& codes = RecordableStepCodes();
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::size_t> pick(0, codes.size() - 1);
  std::uniform_int_distribution<int> length(0, kMaxSteps);
  BatchSession session;
  for (int round = 0; round < 300; ++round) {
    // Round 0 fills the memory completely, which a random length would rarely do; a length of 0
    // may come up too and must also survive the trip.
    std::vector<std::int32_t> program(round == 0 ? kMaxSteps : length(random));
    for (std::int32_t& code : program) code = codes[pick(random)];
    session.Machine().Program.steps = program;
    // Steps assigned directly bypass InsertStep, so the change is reported and StepCount is set by
    // hand to match.
    StepsChanged(session.Machine().Program);
    session.Machine().Mode.StepCount = static_cast<std::int32_t>(program.size());
    const std::string listing = ProgramListing(session.Machine());
    ASSERT_EQ(StepBytes(Read(listing)), StepBytes(program)) << "round " << round;
  }
}

TEST(ProgramListing, EveryRecordableCodeReadsBackFromItsOwnLine) {
  for (const std::int32_t code : RecordableStepCodes()) {
    EXPECT_EQ(Read(ListingLine(7, code)), std::vector<std::int32_t>{code}) << ListingLine(7, code);
  }
}

// Keys at random in program mode: whatever gets recorded is among the codes
// the listing knows, and those include the worked values of the step code.
TEST(ProgramListing, RecordableCodesHoldWhatRandomKeyingRecords) {
  const std::vector<std::int32_t>& codes = RecordableStepCodes();
  const std::set<std::int32_t> known(codes.begin(), codes.end());
  for (const std::int32_t code : {10932, 1260, 20902, 300, 2400, 3400, 1254}) {
    EXPECT_TRUE(known.contains(code)) << code;
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> column(0, kKeyColumns - 1);
  std::uniform_int_distribution<int> row(0, kKeyRows - 1);
  std::set<std::int32_t> recorded;
  BatchSession session;
  MachineState& m = session.Machine();
  for (int tap = 0; tap < 40000; ++tap) {
    // Random taps can leave program mode, where nothing would be recorded, so it is entered again
    // when needed.
    if (!m.Work.ProgramMode) session.Keys("g R/S");
    const KeyCellId cell{column(random), row(random)};
    if (cell == kOnCell) continue;  // it would close the calculator
    // Cleared before the memory fills, since a full one refuses steps and the count would stop
    // growing.
    if (m.Mode.StepCount >= kMaxSteps - 1) session.Keys("f RDN");
    const int count = m.Mode.StepCount;
    session.Tap(cell.column, cell.row);
    // A larger count means this tap completed a step, and the pointer now stands on it.
    if (m.Mode.StepCount > count) recorded.insert(CurrentStepCode(m));
  }
  // Without a recorded code the loop below would pass while checking nothing.
  ASSERT_FALSE(recorded.empty());
  for (const std::int32_t code : recorded) EXPECT_TRUE(known.contains(code)) << code;
}

class ListingOfKeyedProgram : public CalculatorTest {};

// The guide's first program, keyed; each line of its listing is what the
// display shows at that line.
TEST_F(ListingOfKeyedProgram, LinesAreWhatTheDisplayShows) {
  Keys("g R/S f SST SQRT 1 0 0 STO 0 0 STO 1 f SST 1 RCL 0 STO + 1 f 5 0 GTO 1 RCL 1 g GSB");
  Keys("STO . 5 g SQRT RCL / 2 g GTO COS f 6 TAN STO g + f ENTER");
  const std::string listing = ProgramListing(M());
  std::istringstream lines(listing);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    char go[32];
    std::snprintf(go, sizeof go, "GTO CHS %03d", number);
    Keys(go);
    EXPECT_EQ(line, Display());
  }
  EXPECT_EQ(number, M().Mode.StepCount);
  EXPECT_NE(listing.find("011:    f  DSE  0\n"), std::string::npos) << listing;
}

// Steps that look alike on the display carry their code, and only they.
TEST_F(ListingOfKeyedProgram, LookalikeStepsCarryTheirCode) {
  Keys("g R/S ENTER @4,3 STO . g +");
  EXPECT_EQ(ProgramListing(M()),
            "001:      ENTER\n"
            "002:      ENTER  [3400]\n"
            "003:    g  Cy,x  [23052]\n");
  EXPECT_EQ(Read(ProgramListing(M())), M().Program.steps);
}

struct Spelled {
  const char* text;
  std::vector<std::int32_t> steps;
};

// Leading line numbers, case and extra blanks do not matter, and key names are taken as well as
// display names. Each digit is a step of its own, so 100 gives 2300, 3300, 3300. In the last case
// f RCL stores nothing but turns USER on, so the STO after it gets prefix 42.
TEST(ProgramListing, ReadsForgivingSpellings) {
  const Spelled cases[] = {
      {"011:    f  DSE  0", {3326}},
      {"f dse 0", {3326}},
      {"  F   DSE 0  ", {3326}},
      {"12 :f DSE 0", {3326}},
      {":    f  LBL  A", {10932}},
      {"g x²", {20902}},
      {"g x^2", {20902}},
      {"X<>Y", {2600}},
      {"x<>y", {2600}},
      {"STO . 5", {1254}},
      {"RCL ÷ 2", {2240}},
      {"rcl / 2", {2240}},
      {"STO − 1", {2334}},
      {"sto - 1", {2334}},
      {"g SIN\u00AD\u00B9", {21702}},
      {"g sin-1", {21702}},
      {"g HYP-1 COS", {1619}},
      {"u STO A", {10942}},
      {":u   STO  A", {10942}},
      {"f -> R", {12301}},
      {"f −› R", {12301}},
      {"g pi", {21402}},
      {"f RAN#", {12401}},
      {"ENTER [3400]", {3400}},
      {"002:      ENTER  [3400]", {3400}},
      {"f SST SQRT", {10932}},
      {"100", {2300, 3300, 3300}},
      {"RCL 1 STO + 2", {2303, 2233}},
      {"f rcl STO SQRT", {10942}},
  };
  for (const Spelled& c : cases) {
    EXPECT_EQ(Read(c.text), c.steps) << c.text;
  }
}

TEST(ProgramListing, SkipsWhatIsNoStep) {
  // The # ending RAN# is part of the name, since no blank precedes it; the byte order mark and the
  // CRs must vanish, and the last line counts without a newline.
  const std::string text =
      "\xEF\xBB\xBF# sum of two\r\n"
      "000:\r\n"
      "\r\n"
      "   \t\r\n"
      "001:      1   # the first\r\n"
      "  # an indented comment\r\n"
      "f RAN#\r\n"
      "002:    +";  // no newline at the end
  EXPECT_EQ(Read(text), (std::vector<std::int32_t>{2300, 12401, 3000}));
}

struct BadLine {
  const char* text;
  int line;
  const char* lineText;
  const char* reason;
};

TEST(ProgramListing, RefusesABadLineNamingItAndReadsNothing) {
  const BadLine cases[] = {
      {"1\nf LBL Q\n2\n", 2, "f LBL Q", "\"LBL\" names no key"},
      {"1\r\n2\r\n\r\nSTO\r\n", 4, "STO", "prefix still waiting"},
      {"SST", 1, "SST", "record no step"},
      {"# a\n1 <-", 2, "1 <-", "edit or leave the program"},
      {"g R/S", 1, "g R/S", "edit or leave the program"},
      {"CHS [3400]", 1, "CHS [3400]", "listed as \"ENTER\""},
      {"ENTER [99999]", 1, "ENTER [99999]", "no step code"},
      {"wait:100", 1, "wait:100", "names no key"},
      // Keyed into the program, 5 would go after line 001, not at the end.
      {"f SST SQRT\n1\nGTO CHS 0 0 1 5\n", 3, "GTO CHS 0 0 1 5", "edit or leave the program"},
      {"GTO CHS 0 0 0", 1, "GTO CHS 0 0 0", "edit or leave the program"},
      {"GTO CHS", 1, "GTO CHS", "edit or leave the program"},
      {"1\n1 f RDN 2\n", 2, "1 f RDN 2", "edit or leave the program"},
  };
  for (const BadLine& c : cases) {
    std::vector<std::int32_t> steps{1, 2, 3};
    ListingProblem problem;
    EXPECT_FALSE(ReadListing(c.text, kMaxSteps, steps, problem)) << c.text;
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(problem.line, c.line) << c.text;
    EXPECT_EQ(problem.text, c.lineText);
    EXPECT_NE(problem.reason.find(c.reason), std::string::npos) << problem.reason;
    EXPECT_NE(DescribeListingProblem(problem).find("line " + std::to_string(c.line) + ": \""),
              std::string::npos);
  }
}

TEST(ProgramListing, RefusesMoreStepsThanTheRoomAtTheLineThatOverflows) {
  std::string listing;
  for (int i = 0; i < kMaxSteps; ++i) listing += "1\n";
  EXPECT_EQ(Read(listing).size(), static_cast<std::size_t>(kMaxSteps));
  std::vector<std::int32_t> steps;
  ListingProblem problem;
  // The comment is line kMaxSteps + 1 and takes no room; the step after it is the one that does
  // not fit.
  EXPECT_FALSE(ReadListing(listing + "# one more\n2\n", kMaxSteps, steps, problem));
  EXPECT_EQ(problem.line, kMaxSteps + 2);
  EXPECT_NE(problem.reason.find("program memory is full"), std::string::npos) << problem.reason;
  EXPECT_NE(problem.reason.find("ERROR 4"), std::string::npos);
  // Two steps fit: the first 2 would still go in, the second is one too many, and the whole
  // listing is refused.
  EXPECT_FALSE(ReadListing("1\n22\n", 2, steps, problem));
  EXPECT_EQ(problem.line, 2);
  EXPECT_FALSE(ReadListing(std::string(kMaxSteps + 1, '1'), kMaxSteps, steps, problem));
  EXPECT_EQ(problem.line, 1);
  EXPECT_TRUE(steps.empty());
}

// A listing that lost its steps on the way must not erase a program:
// clearing program memory is the keyboard's (f PRGM in program mode).
TEST(ProgramListing, RefusesAListingWithNoStep) {
  for (const std::string_view text :
       {"", "\n\n", "# a comment\n   # another\r\n", "000:\n", "\xEF\xBB\xBF"}) {
    std::vector<std::int32_t> steps{1};
    ListingProblem problem;
    EXPECT_FALSE(ReadListing(text, kMaxSteps, steps, problem)) << text;
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(problem.line, 0);
    EXPECT_NE(DescribeListingProblem(problem).find("lists no step"), std::string::npos);
  }
}

// Text holds no NUL, and no listing is megabytes long: a clipboard or file
// holding either is refused whole, not read up to the NUL.
TEST(ProgramListing, RefusesANulByteAndAnOversizedText) {
  std::vector<std::int32_t> steps;
  ListingProblem problem;
  EXPECT_FALSE(ReadListing(std::string("1\n2\0003\n4\n", 8), kMaxSteps, steps, problem));
  EXPECT_EQ(problem.line, 2);
  EXPECT_NE(problem.reason.find("NUL"), std::string::npos) << problem.reason;
  EXPECT_TRUE(steps.empty());
  std::string large(kLargestListingBytes + 1, '\n');
  large[0] = '1';
  EXPECT_FALSE(ReadListing(large, kMaxSteps, steps, problem));
  EXPECT_EQ(problem.line, 0);
  EXPECT_NE(problem.reason.find("larger than any listing"), std::string::npos) << problem.reason;
  large.pop_back();
  EXPECT_EQ(Read(large), std::vector<std::int32_t>{2300});
}

// What a refusal says may reach a terminal: the quoted line and the word
// that names no key come cleaned of control characters and cut short, once.
TEST(ProgramListing, AProblemQuotesItsLineCleanedAndShort) {
  const std::string hostile = "\x1b]0;owned\x07\x1b[2J\x7f\xc2\x9b\xff" + std::string(300000, 'A');
  std::vector<std::int32_t> steps;
  ListingProblem problem;
  ASSERT_FALSE(ReadListing("1\n" + hostile + "\n", kMaxSteps, steps, problem));
  EXPECT_EQ(problem.line, 2);
  EXPECT_EQ(problem.text, hostile);  // the problem keeps the line; only its description is cut
  const std::string said = DescribeListingProblem(problem);
  EXPECT_LT(said.size(), 600u) << said.size();
  EXPECT_EQ(said.find("\xc2\x9b"), std::string::npos);
  for (const char c : said) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && byte != 0xFF) << "byte " << int(byte);
  }
  EXPECT_NE(said.find("line 2: \" ]0;owned  [2J   AAA"), std::string::npos) << said.substr(0, 80);
  EXPECT_NE(said.find("..."), std::string::npos);
  // UTF-8 of the listing itself is kept.
  problem = {4, "x\u00B2 \u2212\u203A R", "a reason"};
  EXPECT_EQ(DescribeListingProblem(problem), "line 4: \"x\u00B2 \u2212\u203A R\": a reason");
}

// Inserting a read listing is keying its steps after the current line.
TEST_F(ListingOfKeyedProgram, InsertedStepsGoWhereKeyedStepsGo) {
  Keys("g R/S 1 2 3 GTO CHS 001 4 STO . 5 g SQRT");
  const std::vector<std::int32_t> keyed = M().Program.steps;
  const int keyedLine = M().Mode.CurrentLine;
  session = std::make_unique<BatchSession>();
  Keys("g R/S 1 2 3 GTO CHS 001");
  InsertListedSteps(M(), Read("4\nSTO .5\ng x^2\n"));
  EXPECT_EQ(M().Program.steps, keyed);
  EXPECT_EQ(M().Mode.CurrentLine, keyedLine);
  EXPECT_EQ(M().Mode.StepCount, 6);
  EXPECT_TRUE(M().Program.ProgramEdited);
  ReplaceProgram(M(), Read("7\n8\n"));
  EXPECT_EQ(M().Program.steps, (std::vector<std::int32_t>{300, 200}));
  EXPECT_EQ(M().Mode.CurrentLine, 0);
  EXPECT_EQ(ProgramRoom(M()), kMaxSteps - 2);
}

}  // namespace
}  // namespace quillix::testing
