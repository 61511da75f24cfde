// The tape: one entry per completed operation, named as the listing names
// its keys, with X as displayed; bounded, kept beside the state file, given
// out as text and CSV, recalled as a paste.
#include "shell/tape.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "core/statefile.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"
#include "temporary_directory.h"

namespace quillix {

void PrintTo(const TapeEntry& e, std::ostream* os) {
  *os << "{\"" << e.keys << "\", \"" << e.result << "\", \"" << e.value << "\"}";
}

namespace {

std::vector<TapeEntry> TapeAfter(std::string_view keys) {
  BatchSession b;
  b.SessionOf().StartWithoutFile();
  EXPECT_TRUE(b.Keys(keys)) << keys;
  return b.SessionOf().TapeEntries();
}

struct TapeCase {
  std::string_view keys;
  std::vector<TapeEntry> entries;  // value left out where it does not matter
};

TEST(Tape, EachCompletedOperationIsOneEntryWithXAsDisplayed) {
  const TapeCase cases[] = {
      {"2 ENTER 3 + 4 *",
       {{"2 ENTER", "2.0000", "2"}, {"3 +", "5.0000", "5"}, {"4 ×", "20.0000", "20"}}},
      // A prefix is named with the key that ends it, as the listing does.
      {"f 7 2 1 ENTER 3 /",
       {{"f FIX 2", "0.00", "0"}, {"1 ENTER", "1.00", "1"}, {"3 ÷", "0.33", "0.3333333333"}}},
      {"5 STO . 1 RCL . 1", {{"5 STO .1", "5.0000", "5"}, {"RCL .1", "5.0000", "5"}}},
      // An error is the entry's result; the key that removes it is no entry.
      {"1 ENTER 0 / 7 9", {{"1 ENTER", "1.0000", "1"}, {"0 ÷", "ERROR 0", ""}}},
      // Complex as both parts.
      {"3 ENTER 4 f TAN", {{"3 ENTER", "3.0000", "3"}, {"4 f I", "3.0000 + 4.0000i", "3"}}},
      {"1 EEX 5 ENTER", {{"1 EEX 5 ENTER", "100,000.0000", "100000"}}},
      {"1 EEX 12 ENTER", {{"1 EEX 1 2 ENTER", "1.0000 12", "1E+12"}}},
      // A number still being keyed is no entry yet.
      {"2 ENTER 3", {{"2 ENTER", "2.0000", "2"}}},
  };
  for (const TapeCase& c : cases) {
    EXPECT_EQ(TapeAfter(c.keys), c.entries) << c.keys;
  }
}

TEST(Tape, AMatrixIsShownByItsDescriptor) {
  const std::vector<TapeEntry> tape = TapeAfter("2 ENTER 3 f SIN SQRT RCL CHS SQRT");
  ASSERT_FALSE(tape.empty());
  EXPECT_EQ(tape.back().result, "A 2×3");
  EXPECT_EQ(tape.back().value, "");  // nothing a recall could paste
}

TEST(Tape, AProgramRunIsOneEntryWithItsResult) {
  // LBL A: x² ; then 3 GSB A.
  const std::vector<TapeEntry> tape = TapeAfter("g R/S f SST SQRT g SQRT g GSB g R/S 3 GSB SQRT");
  // (g GSB is RTN.)
  ASSERT_EQ(tape.size(), 1u);
  EXPECT_EQ(tape[0].keys, "3 GSB A");
  EXPECT_EQ(tape[0].result, "9.0000");
}

TEST(Tape, BatchPrintsTheTapeBeforeTheDisplay) {
  BatchSession b;
  b.SessionOf().StartWithoutFile();
  ASSERT_TRUE(b.Keys("2 ENTER 3 + 4 *"));
  EXPECT_EQ(b.SessionOf().TapeContents(TapeFormat::Text),
            "2 ENTER                 2.0000\n"
            "3 +                     5.0000\n"
            "4 ×                     20.0000\n");
}

TEST(Tape, KeepsTheLastThousandEntries) {
  Tape tape;
  for (int i = 0; i < 1005; ++i) tape.Add({std::to_string(i), "x", ""});
  ASSERT_EQ(tape.Entries().size(), kTapeEntries);
  EXPECT_EQ(tape.Entries().front().keys, "5");
  EXPECT_EQ(tape.Entries().back().keys, "1004");
}

TEST(Tape, CsvQuotesEveryField) {
  std::deque<TapeEntry> entries{{"2 ENTER", "2,0000", "2"}, {"say \"x\"", "1", "1"}};
  EXPECT_EQ(TapeAsCsv(entries),
            "keys,x,value\r\n\"2 ENTER\",\"2,0000\",\"2\"\r\n\"say \"\"x\"\"\",\"1\",\"1\"\r\n");
}

TEST(Tape, TheFileReadsBackAndItsBadLinesAreSkipped) {
  std::deque<TapeEntry> entries{{"2 ENTER", "2.0000", "2"}, {"4 ×", "3.0000 − 1.0000i", "3"}};
  const std::string bytes = EncodeTapeFile(entries);
  EXPECT_EQ(DecodeTapeFile(bytes), std::vector<TapeEntry>(entries.begin(), entries.end()));
  const std::string header = bytes.substr(0, bytes.find('\n') + 1);
  const std::string bad[] = {
      "no tab at all\n",
      "a\tb\n",                            // two fields
      "a\tb\tnot a number\n",              // a value no paste reads
      "a\x01\tb\t1\n",                     // a control character
      "\xff\xfe\tb\t1\n",                  // not UTF-8
      std::string(300, 'k') + "\tb\t1\n",  // too long
  };
  for (const std::string& line : bad) {
    EXPECT_EQ(DecodeTapeFile(header + line + "x\ty\t1\n"),
              (std::vector<TapeEntry>{{"x", "y", "1"}}))
        << line;
  }
  // A last line cut short, and a file that is no tape.
  EXPECT_EQ(DecodeTapeFile(header + "x\ty\t1\nz\tw"), (std::vector<TapeEntry>{{"x", "y", "1"}}));
  EXPECT_TRUE(DecodeTapeFile("x\ty\t1\n").empty());
}

class TapeFileTest : public ::testing::Test {
 protected:
  testing::TemporaryDirectory directory;
  std::filesystem::path state = directory / "state";

  void Run(std::string_view keys) {
    BatchSession b;
    b.SessionOf().Start(state);
    ASSERT_TRUE(b.Keys(keys));
    std::string error;
    ASSERT_TRUE(b.SessionOf().Save(error)) << error;
    problem = b.SessionOf().TapeProblem();
    tape = b.SessionOf().TapeEntries();
  }
  std::vector<TapeEntry> tape;
  std::string problem;
};

TEST_F(TapeFileTest, SurvivesARestartBesideTheStateFile) {
  Run("2 ENTER 3 +");
  Run("4 *");
  EXPECT_EQ(tape,
            (std::vector<TapeEntry>{
                {"2 ENTER", "2.0000", "2"}, {"3 +", "5.0000", "5"}, {"4 ×", "20.0000", "20"}}));
  EXPECT_TRUE(std::filesystem::is_regular_file(directory / "state.tape"));
}

TEST_F(TapeFileTest, TheStateFileStaysByteForByte) {
  // The same keys with and without a tape file beside it make the same
  // state file.
  Run("2 ENTER 3 + 4 *");
  const std::vector<std::uint8_t> withTape = testing::ReadBytes(state);
  std::filesystem::remove(state);
  std::filesystem::remove(directory / "state.tape");
  {
    BatchSession b;
    b.SessionOf().Start(state);
    ASSERT_TRUE(b.Keys("2 ENTER 3 + 4 *"));
    std::string error;
    ASSERT_TRUE(SaveOnExit(b.Machine(), state, &error));
  }
  EXPECT_EQ(testing::ReadBytes(state), withTape);
}

TEST_F(TapeFileTest, AFileThatCannotServeIsLeftAloneAndSaid) {
  // A directory where the tape file would be: not written, not removed,
  // and the state is still saved.
  std::filesystem::create_directory(directory / "state.tape");
  Run("2 ENTER");
  EXPECT_FALSE(problem.empty());
  EXPECT_TRUE(std::filesystem::is_directory(directory / "state.tape"));
  EXPECT_TRUE(std::filesystem::is_regular_file(state));
}

TEST_F(TapeFileTest, WhenAnotherWriterGotInTheTapeGoesBesideTheConflictFile) {
  BatchSession b;
  Session& s = b.SessionOf();
  s.Start(state);
  ASSERT_TRUE(b.Keys("2 ENTER"));
  std::string error;
  ASSERT_TRUE(s.Save(error)) << error;
  // Another writer's files copied over ours.
  testing::WriteBytes(state, {9});
  testing::WriteBytes(directory / "state.tape", {'o', 't', 'h', 'e', 'r'});
  ASSERT_TRUE(b.Keys("3 +"));
  ASSERT_TRUE(s.Save(error)) << error;
  ASSERT_TRUE(s.DivertedTo());
  EXPECT_EQ(testing::ReadBytes(state), std::vector<std::uint8_t>{9});
  EXPECT_EQ(testing::ReadBytes(directory / "state.tape"),
            (std::vector<std::uint8_t>{'o', 't', 'h', 'e', 'r'}));
  std::vector<TapeEntry> kept;
  ASSERT_TRUE(LoadTapeFile(TapeFileBeside(*s.DivertedTo()), kept, error)) << error;
  EXPECT_EQ(kept, s.TapeEntries());
  EXPECT_EQ(kept.size(), 2u);
}

// Runs batch mode in a child that may write files of at most `limit`
// bytes, as a full disk would allow; its exit status.
int RunWithFileLimit(const std::vector<std::string>& args, rlim_t limit) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, STDOUT_FILENO);
    ::dup2(devnull, STDERR_FILENO);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
    ::alarm(30);
    std::vector<char*> argv = {const_cast<char*>(QUILLIX_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(QUILLIX_BINARY, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TapeFileTest, AFailedWriteKeepsTheOldTape) {
  // A long tape: the state file (4744 bytes) still fits under the limit,
  // the tape does not.
  std::deque<TapeEntry> long_tape;
  for (int i = 0; i < 900; ++i) long_tape.push_back({"1 ENTER", "1.0000", "1"});
  std::string error;
  ASSERT_TRUE(SaveTapeText(directory / "state.tape", EncodeTapeFile(long_tape), error));
  const std::vector<std::uint8_t> before = testing::ReadBytes(directory / "state.tape");
  ASSERT_GT(before.size(), 10000u);
  EXPECT_EQ(RunWithFileLimit({"--state", state.string(), "--keys", "2 ENTER"}, 10000), 0);
  EXPECT_EQ(testing::ReadBytes(directory / "state.tape"), before);
  EXPECT_TRUE(std::filesystem::is_regular_file(state));
  // No temporary left beside it.
  EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"state", "state.lock", "state.tape"}));
}

TEST(TapeRecall, AnEntryComesBackIntoXAsAPaste) {
  BatchSession b;
  Session& s = b.SessionOf();
  s.StartWithoutFile();
  ASSERT_TRUE(b.Keys("1 ENTER 3 / 7 ENTER"));
  // "3 ÷" shows 0.3333 but recalls all ten digits.
  s.RecallTapeEntry(1);
  ASSERT_TRUE(b.Keys("ENTER"));
  EXPECT_DOUBLE_EQ(b.Machine().X.re, 0.3333333333);
  EXPECT_DOUBLE_EQ(b.Machine().Z.re, 7.0);  // recalled as a keyed number: the stack lifted
  // An error entry recalls nothing and says so.
  ASSERT_TRUE(b.Keys("0 /"));
  ASSERT_TRUE(b.Keys("CHS"));  // removes the message
  const double x = b.Machine().X.re;
  s.RecallTapeEntry(s.TapeEntries().size() - 1);
  EXPECT_EQ(b.Machine().X.re, x);
  ASSERT_TRUE(s.MessageLine());
}

TEST(TapeRecall, WorksWithTheDecimalComma) {
  BatchSession b;
  Session& s = b.SessionOf();
  s.StartWithoutFile();
  ASSERT_TRUE(b.Keys("2.5 ENTER 15 RCL g . 1 +"));
  s.RecallTapeEntry(0);
  EXPECT_EQ(DisplayLine(b.Machine()), "2,5");
}

TEST(TapeCopy, AnEntryAndTheWholeTapeGoOntoTheClipboard) {
  BatchSession b;
  Session& s = b.SessionOf();
  s.StartWithoutFile();
  ASSERT_TRUE(b.Keys("2 ENTER 3 +"));
  ASSERT_TRUE(s.CopyTapeEntry(1));
  EXPECT_EQ(b.Platform().ClipboardText(), "3 +                     5.0000");
  EXPECT_FALSE(s.CopyTapeEntry(2));
  s.CopyTape(TapeFormat::Csv);
  EXPECT_EQ(b.Platform().ClipboardText(),
            "keys,x,value\r\n\"2 ENTER\",\"2.0000\",\"2\"\r\n\"3 +\",\"5.0000\",\"5\"\r\n");
  testing::TemporaryDirectory directory;
  std::string error;
  ASSERT_TRUE(s.SaveTapeAs(directory / "tape.txt", TapeFormat::Text, error)) << error;
  std::ifstream in(directory / "tape.txt");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "2 ENTER                 2.0000");
}

}  // namespace
}  // namespace quillix
