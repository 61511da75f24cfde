/*
 * Runs the calculator's program as a child process in batch mode and checks its exit status, its
 * standard output and its messages; some tests drive a BatchSession or the token parser directly
 * instead. RunQuillix quotes the arguments, runs the command through the shell and gathers the
 * three results. Runs share nothing but the files a test names, usually in its own temporary
 * directory, so where one run stores and the next recalls, their order matters. The statuses
 * checked are 0 for success, 2 for refused input, 3 for a timeout, 4 for a state file not written
 * and 5 for an answer not written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "calculator_fixture.h"
#include "keys/program_link.h"
#include "shell/batch/key_tokens.h"
#include "shell/software/png_file.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

// The status stays -1 when the command could not be started or did not exit normally, so such a
// run cannot pass for one of the program's own statuses.
struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Between single quotes the shell takes each character as it is, except the single quote. That one
// closes the quoting, adds an escaped quote and opens it again: a'b becomes 'a'\''b'. Blanks,
// stars and empty arguments thus reach the program unchanged.
std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// `environment` is a prefix of NAME=VALUE words for the command;
// `redirection` sends its standard output elsewhere ("" keeps it).
ProcessResult RunQuillix(const std::vector<std::string>& args, const std::string& environment = "",
                         const std::string& redirection = "") {
  // Tests run in parallel processes: each needs its own file.
  static int runs = 0;
  const std::string errFile = ::testing::TempDir() + "quillix_stderr_" + std::to_string(getpid()) +
                              "_" + std::to_string(++runs) + ".txt";
  // QUILLIX_UNDER_TEST names another build to run these against.
  const char* other = std::getenv("QUILLIX_UNDER_TEST");
  // The prefix is joined to the program's name as it stands, so it must end with a blank. It may
  // also be a command that runs the program, such as "timeout 20 ". An empty QUILLIX_UNDER_TEST
  // counts as unset.
  std::string command = environment + (other != nullptr && *other != '\0' ? other : QUILLIX_BINARY);
  for (const std::string& a : args) command += " " + ShellQuoted(a);
  // popen hands back only standard output, so the messages take the way over a file. The caller's
  // redirection comes last and overrides the pipe: with one for standard output, out stays empty.
  command += " 2>" + errFile + " " + redirection;
  ProcessResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  // Reads up to the end of the output before pclose; a child with more to say than the pipe holds
  // would otherwise wait for a reader or lose its output.
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int raw = pclose(pipe);
  // pclose returns a wait status, not the exit code itself; the code is only there to extract
  // after a normal exit.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream err(errFile);
  std::stringstream text;
  text << err.rdbuf();
  r.err = text.str();
  std::remove(errFile.c_str());
  return r;
}

TEST(BatchCli, PrintsTheDisplayLine) {
  // A number still being keyed shows as typed, a finished one in the display format, so "12.5"
  // stays while a sum reads 5.0000. In the fourth case f 7 2 asks for two decimals, and 1 / 3
  // gives 0.33. The mantissa peek shows ten digits without sign or point; "up" ends it and X is
  // back.
  const struct {
    const char* keys;
    const char* line;
  } cases[] = {
      {"2 ENTER 3 +", "5.0000\n"},
      {"5 EEX 3", "5 03\n"},
      {"12.5", "12.5\n"},
      {"f 7 2 1 enter 3 /", "0.33\n"},  // tokens are case-insensitive
      {"hold:500:9 wait:200", "9\n"},
      {"", "0.0000\n"},
      {"123.456 CHS f down:<-", "1234560000\n"},  // held at the end: the peek shows
      {"123.456 CHS f down:<- up", "-123.4560\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const ProcessResult r = RunQuillix({"--keys", c.keys});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.line);
  }
}

// The window's libraries live in a module that only the window loads.
TEST(BatchCli, LoadsNoWindowLibrary) {
  // LD_DEBUG=libs makes the dynamic loader report on standard error which libraries it looks for.
  // The check for libc.so comes first: without any report, the absence of the window libraries
  // would prove nothing.
  const ProcessResult r = RunQuillix({"--keys", "2 ENTER 3 +"}, "LD_DEBUG=libs ");
  EXPECT_EQ(r.out, "5.0000\n");
  ASSERT_NE(r.err.find("libc.so"), std::string::npos) << "the loader said nothing";
  EXPECT_EQ(r.err.find("libSDL2"), std::string::npos);
  EXPECT_EQ(r.err.find("libQt6"), std::string::npos);
  EXPECT_EQ(r.err.find("quillix_window"), std::string::npos);
}

TEST(BatchCli, BadInputRunsNothingAndNamesTheToken) {
  // Tokens are counted from 1, so FOO in "1 2 FOO +" is token 3. The good tokens before a bad one
  // print nothing either. A timeout of 1e10 seconds is 1e19 nanoseconds, above the 9.2e18 or so
  // that a signed 64-bit count holds, so it is refused like infinity.
  const struct {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--keys", "1 2 FOO +"}, "token 3 'FOO'"},
      {{"--keys", "1 @11,0"}, "token 2 '@11,0'"},
      {{"--keys", "@3"}, "token 1 '@3'"},
      {{"--keys", "hold:abc:5"}, "token 1 'hold:abc:5'"},
      {{"--keys", "hold:100:NOPE"}, "token 1"},
      {{"--keys", "1 down:NOPE"}, "token 2 'down:NOPE'"},
      {{"--keys", "down:"}, "token 1 'down:'"},
      {{"--keys", "wait:-5"}, "token 1 'wait:-5'"},
      {{"--keys", "1.2.3"}, "token 1 '1.2.3'"},
      {{"--keys"}, "--keys needs an argument"},
      {{"--json"}, "needs --keys"},
      {{"--keys", "1", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--keys", "1", "--timeout", "soon"}, "--timeout"},
      // Longer than a clock's duration holds.
      {{"--keys", "1", "--timeout", "inf"}, "--timeout"},
      {{"--keys", "1", "--timeout", "1e10"}, "--timeout"},
      {{"--keys", "1", "--timeout", "nan"}, "--timeout"},
      // Only a plain decimal number of seconds: no hex, no exponent, no sign.
      {{"--keys", "1", "--lock-timeout", "0x10"}, "--lock-timeout"},
      {{"--keys", "1", "--lock-timeout", "inf"}, "--lock-timeout"},
      {{"--keys", "1", "--lock-timeout", "nan"}, "--lock-timeout"},
      {{"--keys", "1", "--lock-timeout", "-1"}, "--lock-timeout"},
      {{"--keys", "1", "--lock-timeout", "1e1"}, "--lock-timeout"},
      {{"--keys", "1", "--lock-timeout", "5s"}, "--lock-timeout"},
      {{"--keys", "1", "--lock-timeout", " 3"}, "--lock-timeout"},
      {{"--keys", "1", "--lock-timeout", "."}, "--lock-timeout"},
      {{"--keys", "1", "--state"}, "--state needs an argument"},
      {{"--keys", "1", "--screen", "480x480"}, "--screen 480x480"},
      {{"--keys", "1", "--screen", "big"}, "--screen big"},
      {{"--keys", "1", "--layout", "5"}, "--layout"},
      {{"--keys", "1", "--screen", "240x320", "--layout", "1"}, "--layout 1"},
      {{"--keys", "1", "--screen", "240x240", "--layout", "0"}, "--layout 0"},
      {{"--keys", "1", "--zoom", "0"}, "--zoom"},
      {{"--keys", "1", "--zoom", "9"}, "--zoom"},
      {{"--keys", "1", "--skin", "../other"}, "--skin"},
      {{"--keys", "1 pen:7"}, "token 2 'pen:7'"},
      {{"--keys", "pen:a,b"}, "token 1 'pen:a,b'"},
      // Points far off the window are refused before the hit test sees them.
      {{"--keys", "pen:-2147483648,63"}, "token 1 'pen:-2147483648,63'"},
      {{"--keys", "1 down:7,10001"}, "token 2 'down:7,10001'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mentions);
    const ProcessResult r = RunQuillix(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
}

TEST(BatchCli, TakesALockTimeoutInPlainSeconds) {
  // A digit on either side of the point is enough: ".5" is taken here, while a lone "." is refused
  // above. Zero is a valid timeout, and the option is accepted without a state file.
  for (const char* seconds : {"0", "3", "2.5", ".5", "1000000"}) {
    SCOPED_TRACE(seconds);
    const ProcessResult r = RunQuillix({"--lock-timeout", seconds, "--keys", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
  }
}

TEST(BatchCli, HelpDescribesTheModeAndItsTokens) {
  // The help is an answer, not a complaint: it is looked for on standard output, with status 0.
  const ProcessResult r = RunQuillix({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"--keys", "--json", "--timeout", "--clipboard", "hold:MS:KEY", "wait:MS",
                           "down:KEY", "@C,R", "SQRT", "R/S"}) {
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  }
}

TEST(BatchCli, JsonCarriesTheMachine) {
  // The stack shows the path of the keys. 3 is stored and lifted by 4, ENTER copies the 4, and 15
  // replaces the copy in X. The 2.5 at the head of the clipboard text then comes in as if keyed
  // and lifts the rest, which leaves Y = 15, Z = 4 and T = 3. The quote in the clipboard must come
  // out escaped.
  const ProcessResult r = RunQuillix(
      {"--keys", "3 STO 1 4 ENTER g 9 f 8 2 15 RCL g <-", "--json", "--clipboard", "2.5\"x"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* part :
       {"\"display\": \"2.5\"", "\"y\": [15, 0, 0], \"z\": [4, 0, 0], \"t\": [3, 0, 0]",
        "\"registers\": [[0, 0, 0], [3, 0, 0], [0, 0, 0]", "\"display_mode\": \"SCI\"",
        "\"digits\": 2", "\"angle\": \"GRAD\"", "\"entry_state\": \"keying\"",
        "\"annunciators\": [\"GRAD\"]", "\"clipboard\": \"2.5\\\"x\"",
        "\"matrices\": {\"A\": ", "\"flags\": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0]", "\"program\": []",
        "\"result_matrix\": \"A\""}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
}

TEST(BatchCli, JsonNumbersReadBackExactly) {
  const ProcessResult r = RunQuillix({"--keys", "1 ENTER 3 /", "--json"});
  ASSERT_EQ(r.status, 0);
  const std::size_t x = r.out.find("\"x\": [");
  ASSERT_NE(x, std::string::npos);
  // The searched text is six characters long, so strtod starts right after the bracket and stops
  // at the comma. The comparison is exact on purpose: X holds 1 / 3 rounded to ten digits, and the
  // printed number must read back as that same double.
  EXPECT_EQ(std::strtod(r.out.c_str() + x + 6, nullptr), 0.3333333333);
}

TEST(BatchCli, OnKeyEndsTheSequence) {
  const ProcessResult r = RunQuillix({"--keys", "5 ON 6"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "5\n");  // the display as the window closed; 6 never typed
}

TEST(BatchCli, TheStateFileCarriesTheCalculatorToTheNextRun) {
  testing::TemporaryDirectory directory;
  const std::string file = (directory / "s").string();
  const ProcessResult first = RunQuillix({"--state", file, "--keys", "5 STO 1 f 8 2 ON 6"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(std::filesystem::file_size(file), 4744u);
  // This run sets no display mode, so the SCI format in its answer can only come from the file. 5
  // times 5 is 25, shown as 2.50 with exponent 01.
  const ProcessResult second = RunQuillix({"--state", file, "--keys", "RCL 1 ENTER *"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "2.50 01\n");  // SCI 2, and R1 = 5 squared
}

TEST(BatchCli, RegisterStoredBeforeOnIsRecalledNextRun) {
  testing::TemporaryDirectory directory;
  const std::string file = (directory / "s").string();
  EXPECT_EQ(RunQuillix({"--state", file, "--keys", "5 STO 1 ON"}).status, 0);
  const ProcessResult r = RunQuillix({"--state", file, "--keys", "RCL 1"});
  EXPECT_EQ(r.out, "5.0000\n");
  // An empty key sequence presses nothing, so the JSON shows the registers just as the file
  // brought them.
  const ProcessResult json = RunQuillix({"--state", file, "--keys", "", "--json"});
  EXPECT_NE(json.out.find("\"registers\": [[0, 0, 0], [5, 0, 0]"), std::string::npos) << json.out;
}

TEST(BatchCli, AnUnusableStateFileIsKeptAsideAndSaid) {
  testing::TemporaryDirectory directory;
  const std::filesystem::path file = directory / "s";
  const std::vector<std::uint8_t> bad(200, 0xAB);
  testing::WriteBytes(file, bad);
  // The run goes on with a new calculator, whose register 1 is 0, and still ends with 0. The old
  // bytes are moved aside whole before a file of the normal size takes the name.
  const ProcessResult r = RunQuillix({"--state", file.string(), "--keys", "RCL 1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0.0000\n");
  EXPECT_NE(r.err.find("kept as " + file.string() + ".bad"), std::string::npos) << r.err;
  EXPECT_EQ(testing::ReadBytes(file.string() + ".bad"), bad);
  EXPECT_EQ(std::filesystem::file_size(file), 4744u);
}

TEST(BatchCli, AStateFileThatCannotBeWrittenEndsWithStatus4) {
  testing::TemporaryDirectory directory;
  const std::string file = (directory / "no-such-directory/s").string();
  // Nothing creates the missing directory. The answer 0 + 1 is printed all the same; only the
  // status and the message tell that the state was not kept.
  const ProcessResult r = RunQuillix({"--state", file, "--keys", "1 +"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "1.0000\n");
  EXPECT_NE(r.err.find("cannot write the state file " + file), std::string::npos) << r.err;
}

TEST(BatchCli, AStateFileThatIsNoRegularFileIsRefusedAndLeftAlone) {
  // Directories, FIFOs and sockets stand in for device nodes.
  const struct {
    const char* name;
    const char* path;
  } cases[] = {{"directory", "d"},
               {"directory named with a slash", "d/"},
               {"current", "."},
               {"FIFO", "fifo"},
               {"socket", "socket"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TemporaryDirectory directory;
    std::filesystem::create_directory(directory / "d");
    testing::WriteBytes(directory / "d" / "inside", {1});
    ASSERT_EQ(::mkfifo((directory / "fifo").c_str(), 0600), 0);
    testing::MakeSocket(directory / "socket");
    // The listing is taken before the run and compared after it, so a lock or tape file left
    // beside the refused path fails the test too, not just a change to the path itself.
    const std::vector<std::string> before = testing::Listing(directory.Path());
    const ProcessResult r =
        RunQuillix({"--state", (directory.Path() / c.path).string(), "--keys", "5 STO 1 ON"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("cannot serve as the state file"), std::string::npos) << r.err;
    EXPECT_EQ(testing::Listing(directory.Path()), before);
  }
}

TEST(BatchCli, ThroughASymbolicLinkTheStateFileItLeadsToIsUpdated) {
  testing::TemporaryDirectory directory;
  const std::filesystem::path link = directory / "link";
  std::filesystem::create_directory(directory / "real");
  // The link leads nowhere yet: real/s comes into being through the first run. Its target is
  // relative and counts from the directory of the link, not from the one the test runs in.
  std::filesystem::create_symlink("real/s", link);
  ASSERT_EQ(RunQuillix({"--state", link.string(), "--keys", "5 STO 1"}).status, 0);
  ASSERT_EQ(RunQuillix({"--state", link.string(), "--keys", "RCL 1 STO 2"}).status, 0);
  // A new file renamed over the link's own name would put a regular file in its place; reading
  // real/s below shows that the updates went through the link.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  const ProcessResult r =
      RunQuillix({"--state", (directory / "real/s").string(), "--keys", "RCL 2"});
  EXPECT_EQ(r.out, "5.0000\n");
  // The file, its lock and its tape, beside the file the link leads to.
  const std::string real = (directory / "real").string();
  EXPECT_EQ(testing::Listing(directory / "real"),
            (std::vector<std::string>{real + "/s 1", real + "/s.lock 1", real + "/s.tape 1"}));
  EXPECT_TRUE(std::filesystem::is_regular_file(directory / "real/s.lock"));
}

TEST(BatchCli, AnUnusableStateFileThatCannotBeKeptAsideEndsWithStatus4) {
  testing::TemporaryDirectory directory;
  const std::filesystem::path file = directory / "s";
  const std::vector<std::uint8_t> bad(200, 0xAB);
  testing::WriteBytes(file, bad);
  testing::WriteBytes(file.string() + ".bad", {1});
  // With the plain .bad name and the numbers 2 to 99, all 99 names are in use. The calculator then
  // still answers, but leaves the unusable file in place with its bytes rather than write over the
  // only copy.
  for (int n = 2; n <= 99; ++n) {  // every name to keep it aside is taken
    testing::WriteBytes(file.string() + ".bad." + std::to_string(n), {1});
  }
  const ProcessResult r = RunQuillix({"--state", file.string(), "--keys", "2 ENTER 3 +"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "5.0000\n");
  EXPECT_NE(r.err.find("nothing is written"), std::string::npos) << r.err;
  EXPECT_EQ(testing::ReadBytes(file), bad);
}

// The face shown when a key is tapped decides whether it exists: a key the
// face lacks, from the start or after the face turned, ends the run with 2
// and leaves the state file as it was, an unusable one not moved aside.
TEST(BatchCli, AKeyTheFaceLacksChangesNoFile) {
  // Each list of keys starts with good ones. In the first, the keys before PHI store 5 in register
  // 1 and turn the face, so PHI, the eighth token, fails after real work, and that work must not
  // reach the file either.
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {"turned midway", {"--keys", "5 STO 1 15 RCL g f PHI"}, "token 8 'PHI'"},
      {"turned from the start", {"--layout", "2", "--keys", "15 PHI"}, "token 2 'PHI'"},
      {"landscape", {"--layout", "1", "--keys", "1 @10,1"}, "token 2 '@10,1'"},
  };
  for (const auto& c : cases) {
    // A usable file must not take on the keys pressed before the bad one; an unusable one must not
    // be moved to .bad. The second seeds the file with bytes no run has written.
    for (const bool usable : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (usable ? ", usable file" : ", unusable file"));
      testing::TemporaryDirectory directory;
      const std::filesystem::path file = directory / "s";
      if (usable) {
        ASSERT_EQ(RunQuillix({"--state", file.string(), "--keys", "3 STO 1"}).status, 0);
      } else {
        testing::WriteBytes(file, std::vector<std::uint8_t>(200, 0xAB));
      }
      const std::vector<std::uint8_t> bytes = testing::ReadBytes(file);
      struct stat before {};
      ASSERT_EQ(::stat(file.c_str(), &before), 0);
      std::vector<std::string> args = {"--state", file.string()};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ProcessResult r = RunQuillix(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("has no such key"), std::string::npos) << r.err;
      struct stat after {};
      ASSERT_EQ(::stat(file.c_str(), &after), 0);
      // Equal bytes alone would miss a file replaced by an identical copy: a rename brings another
      // inode, so both are compared.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(testing::ReadBytes(file), bytes);
      EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
    }
  }
}

// Whatever the clipboard holds, --json is valid JSON: UTF-8 throughout,
// what is not UTF-8 replaced by U+FFFD.
TEST(BatchCli, JsonOfAClipboardThatIsNotUtf8IsValid) {
  // The replacement is counted per byte, not per broken sequence: ED A0 80, a surrogate written as
  // three bytes, gives three marks before the x. The marks appear as JSON escapes, while valid
  // characters beyond ASCII pass through as they are.
  const struct {
    std::string clipboard;
    std::string quoted;
  } cases[] = {
      {"\xff\xfe", "\"\\ufffd\\ufffd\""},
      {"a\xc3", "\"a\\ufffd\""},                               // cut short
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                      // overlong '/'
      {"\xed\xa0\x80x", "\"\\ufffd\\ufffd\\ufffdx\""},         // a surrogate
      {"\xc2\xbd \xe2\x89\xb7", "\"\xc2\xbd \xe2\x89\xb7\""},  // ½ ≷ stay as they are
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    const ProcessResult r = RunQuillix({"--clipboard", c.clipboard, "--keys", "", "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"clipboard\": " + c.quoted), std::string::npos) << r.out;
  }
}

// A program with labels, a loop, STO arithmetic, a dotted register, f and g
// steps and a matrix step goes out as a listing and into another state file
// line for line.
TEST(BatchCli, AListedProgramLoadsIntoAnotherStateFileUnchanged) {
  testing::TemporaryDirectory directory;
  const std::string first = (directory / "first").string();
  const std::string second = (directory / "second").string();
  // The first and last g R/S switch programming on and off; the keys between them make ten steps:
  // label A, 1, STO + 1, RCL . 5, g SQRT, f 5 2, GTO A, f CHS 1, label 1 and g GSB. The count of
  // newlines below rests on this, so a step added here changes it.
  const std::string keyed =
      "g R/S f SST SQRT 1 STO + 1 RCL . 5 g SQRT f 5 2 GTO SQRT f CHS 1 f SST 1 g GSB g R/S";
  ASSERT_EQ(RunQuillix({"--state", first, "--keys", keyed}).status, 0);
  const ProcessResult listed = RunQuillix({"--state", first, "--list-program"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 10) << listed.out;
  EXPECT_NE(listed.out.find("001:"), std::string::npos) << listed.out;
  const std::filesystem::path listing = directory / "program.txt";
  // The listing is stored just as printed, line numbers included, so the loader has to accept what
  // the lister writes.
  testing::WriteBytes(listing, std::vector<std::uint8_t>(listed.out.begin(), listed.out.end()));
  const ProcessResult loaded = RunQuillix({"--state", second, "--load-program", listing.string()});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(RunQuillix({"--state", second, "--list-program"}).out, listed.out);
  // From standard input as well.
  const std::string third = (directory / "third").string();
  // The path "-" stands for standard input, which the redirection argument here connects to the
  // listing.
  const ProcessResult piped =
      RunQuillix({"--state", third, "--load-program", "-"}, "", "<" + listing.string());
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(RunQuillix({"--state", third, "--list-program"}).out, listed.out);
}

// A listing that cannot be used changes nothing: the state file keeps its
// bytes and its inode, and the message names the line.
TEST(BatchCli, AListingThatCannotBeLoadedLeavesTheStateFile) {
  testing::TemporaryDirectory directory;
  const std::string file = (directory / "s").string();
  ASSERT_EQ(RunQuillix({"--state", file, "--keys", "g R/S f SST SQRT 7 g R/S"}).status, 0);
  std::filesystem::create_directory(directory / "folder");
  testing::WriteBytes(directory / "bad.txt", {'f', ' ', 'S', 'S', 'T', ' ', 'S', 'Q', 'R', 'T',
                                              '\n', 'n', 'o', 'p', 'e', '\n'});
  // One line of 1000 digits, with no newline: it is readable as keys, and the refusal comes from
  // the calculator's own ERROR 4 rather than from a line that is no step.
  testing::WriteBytes(directory / "long.txt", std::vector<std::uint8_t>(1000, '1'));
  testing::WriteBytes(directory / "empty.txt", {});
  // Comments, blank lines and a bare "000:" are all allowed, yet they hold no step. Loading such a
  // listing must not pass for success and empty the program.
  const std::string comments = "# a listing that lost its steps\n\n   # on the way\n000:\n";
  testing::WriteBytes(directory / "comments.txt", {comments.begin(), comments.end()});
  const std::string jump = "f SST SQRT\n1\nGTO CHS 0 0 1 5\n";
  testing::WriteBytes(directory / "jump.txt", {jump.begin(), jump.end()});
  // No one ever writes to it: opening it to read would wait for a writer.
  ASSERT_EQ(::mkfifo((directory / "fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string listing;
    const char* mentions;
  } cases[] = {
      {"a line that is no step", (directory / "bad.txt").string(), "line 2: \"nope\""},
      {"more lines than memory holds", (directory / "long.txt").string(), "ERROR 4"},
      {"a folder", (directory / "folder").string(), "cannot be read"},
      {"missing", (directory / "none.txt").string(), "cannot be read"},
      {"an empty file", (directory / "empty.txt").string(), "it lists no step"},
      {"nothing at all", "/dev/null", "it lists no step"},
      {"comments alone", (directory / "comments.txt").string(), "it lists no step"},
      {"a jump to a line", (directory / "jump.txt").string(), "line 3: \"GTO CHS 0 0 1 5\""},
      {"a FIFO without a writer", (directory / "fifo").string(), "nothing came to read within 1 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = testing::ReadBytes(file);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // A calculator that waits for ever is stopped after 20 s (status 124).
    const ProcessResult r =
        RunQuillix({"--state", file, "--load-program", c.listing, "--timeout", "1"}, "timeout 20 ");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(testing::ReadBytes(file), bytes);
  }
  // Listing and pressing keys exclude each other in one run; the pair is refused with status 2.
  EXPECT_EQ(RunQuillix({"--state", file, "--list-program", "--keys", "1"}).status, 2);
}

// A FIFO is read when someone writes to it: the bounded wait does not
// turn a listing that comes into one that is refused.
TEST(BatchCli, AListingThroughAFifoLoads) {
  testing::TemporaryDirectory directory;
  const std::string file = (directory / "s").string();
  const std::filesystem::path fifo = directory / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer needs its own thread because RunQuillix returns only once the program has ended.
  // Opening a FIFO for writing waits until a reader has it open, so the two find each other even
  // if the program starts slowly.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // after the reader opened it
    std::ofstream out(fifo);
    out << "7\n8\n";
  });
  const ProcessResult r =
      RunQuillix({"--state", file, "--load-program", fifo.string()}, "timeout 20 ");
  writer.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(RunQuillix({"--state", file, "--list-program"}).out, "001:      7\n002:      8\n");
}

// A refused line is quoted once, cut short, with no control character that
// would retitle, clear or otherwise drive the terminal showing it.
TEST(BatchCli, AListingErrorQuotesItsLineSafely) {
  testing::TemporaryDirectory directory;
  // The line begins with sequences a terminal obeys: one that sets the window title, ended by BEL,
  // then clear screen and cursor home. C2 9B is the UTF-8 form of U+009B, a single control
  // character that opens such sequences like ESC and a bracket. The 300000 letters after it test
  // the cut.
  const std::string hostile = "\x1b]0;owned\x07\x1b[2J\x1b[H\xc2\x9b" + std::string(300000, 'A');
  testing::WriteBytes(directory / "bad.txt", {hostile.begin(), hostile.end()});
  const ProcessResult r = RunQuillix(
      {"--state", (directory / "s").string(), "--load-program", (directory / "bad.txt").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 1: \""), std::string::npos) << r.err.substr(0, 400);
  EXPECT_LT(r.err.size(), 1000u);
  for (const char c : r.err.substr(0, r.err.size() - 1)) {  // all but the closing newline
    // char may be signed; 0x9B would then be negative and fail the comparison with 0x20 for the
    // wrong reason. Other bytes above 0x7F are allowed, and the two-byte form of U+009B is
    // searched for separately below.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && byte != 0x9B) << "byte " << int(byte);
  }
  EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos);
}

// A program shared from the page as a link opens on the desktop: the
// worked GCD program runs from it; a damaged link says why and changes
// nothing.
TEST(BatchCli, AProgramLinkLoadsAsItsListingWould) {
  testing::TemporaryDirectory directory;
  const std::vector<std::uint8_t> bytes =
      testing::ReadBytes(std::filesystem::path(QUILLIX_SOURCE_DIR) / "docs/programs/gcd.txt");
  const std::string link = "https://example.org/quillix/index.html#" +
                           ProgramLinkFragment(std::string(bytes.begin(), bytes.end()));
  const std::string file = (directory / "s").string();
  const ProcessResult loaded = RunQuillix({"--state", file, "--load-program", link});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  // The answer can be followed by hand: 1071 leaves 147 when divided by 462, 462 leaves 21 when
  // divided by 147, and 147 is 7 times 21, so the result is 21.
  EXPECT_EQ(RunQuillix({"--state", file, "--keys", "1071 ENTER 462 GSB 1/X"}).out, "21.0000\n");

  // Taken after the run above, which works on the same file too, so the comparison sees only what
  // the damaged link does.
  const std::vector<std::uint8_t> kept = testing::ReadBytes(file);
  const ProcessResult damaged =
      RunQuillix({"--state", file, "--load-program", link.substr(0, link.size() - 1) + "*"});
  EXPECT_EQ(damaged.status, 2);
  EXPECT_NE(damaged.err.find("not base64url"), std::string::npos) << damaged.err;
  EXPECT_EQ(testing::ReadBytes(file), kept);
}

TEST(BatchCli, AnAnswerThatCannotBeWrittenEndsWithStatus5) {
  const struct {
    const char* name;
    // Writing to /dev/full fails as on a disk without room, and >&- starts the program with
    // standard output closed. These are two different ways for the same answer to get lost, and
    // both must end with 5.
    const char* redirection;
  } cases[] = {{"full disk", ">/dev/full"}, {"closed", ">&-"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TemporaryDirectory directory;
    const std::string file = (directory / "s").string();
    const ProcessResult r = RunQuillix({"--state", file, "--keys", "5 STO 1"}, "", c.redirection);
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("cannot write the display line"), std::string::npos) << r.err;
    // The state is kept all the same.
    EXPECT_EQ(RunQuillix({"--state", file, "--keys", "RCL 1"}).out, "5.0000\n");
  }
}

TEST(BatchCli, WithoutStateNothingIsReadOrWritten) {
  testing::TemporaryDirectory directory;
  const std::string home = directory.Path().string();
  // Both places where a program would keep its data by default are moved into the empty directory,
  // so a file written there without --state would show up. ON is pressed because closing is when a
  // state would be saved.
  const ProcessResult r =
      RunQuillix({"--keys", "5 STO 1 ON"}, "HOME=" + home + " XDG_DATA_HOME=" + home + "/data ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(directory.Entries().empty());
}

TEST(BatchSession, TimeoutStopsARunThatDoesNotEnd) {
  BatchSession session;
  ASSERT_TRUE(session.Keys("g R/S f SST 1 GTO 1 g R/S"));
  // The timeout is set after the program has been keyed in, so its 50 ms serve the endless loop
  // alone. Keys() still returns true for the stopped run; TimedOut() is what tells the two endings
  // apart.
  session.SetTimeout(0.05);
  ASSERT_TRUE(session.Keys("R/S"));
  EXPECT_TRUE(session.TimedOut());
  EXPECT_FALSE(session.Machine().Work.ProgramRunning);
  EXPECT_FALSE(session.Machine().Work.WorkerActive);
  EXPECT_EQ(DisplayLine(session.Machine()), "0.0000");
}

TEST(BatchSession, TheTimeoutBoundsAllRunsTogether) {
  BatchSession session;
  // LBL 1, 1, STO + 1, GTO 1: R1 counts the rounds until the budget ends it.
  ASSERT_TRUE(session.Keys("g R/S f SST 1 1 STO + 1 GTO 1 g R/S"));
  // A round takes four steps, so 40000 steps make the 10000 rounds. Without a timeout the budget
  // would end the run with 10000 in register 1; a smaller count shows that the clock stopped it
  // first.
  session.Machine().Work.StepBudget = 40000;
  session.SetTimeout(0.5);
  // Runs before used up the time: the next run, far shorter than the timeout
  // on its own, is stopped at once instead of making its 10000 rounds.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  ASSERT_TRUE(session.Keys("R/S"));
  EXPECT_TRUE(session.TimedOut());
  EXPECT_LT(session.Machine().Registers[1].re, 10000.0);
  EXPECT_FALSE(session.Machine().Work.WorkerActive);
}

TEST(BatchCli, TimeoutPrintsTheDisplayAndExitsWithThree) {
  // Starting the program ends the entry of the 7, so it prints with four decimals. An 8 typed
  // after the timeout would show in its place.
  const ProcessResult r =
      RunQuillix({"--keys", "g R/S f SST 1 GTO 1 g R/S 7 R/S 8", "--timeout", "0.2"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "7.0000\n");  // the run stopped as a tap would; 8 never typed
}

TEST(BatchSession, WaitFiresTimersOnTheVirtualClock) {
  BatchSession session;
  session.Platform().StartTimer(TimerId::Hold, 3000);
  // One millisecond short of the 3000 nothing may happen yet; the next one makes the hold expire.
  // The last check shows that the timer does not start itself again.
  session.Wait(2999);
  EXPECT_FALSE(session.Machine().Work.HoldExpired);
  session.Wait(1);
  EXPECT_TRUE(session.Machine().Work.HoldExpired);
  EXPECT_EQ(DisplayLine(session.Machine()), "NULL");
  EXPECT_EQ(session.Machine().Mode.PrefixState, 16);
  EXPECT_FALSE(session.Platform().TimerRunning(TimerId::Hold));
}

TEST(KeySequence, DigitRunsTypeEachKey) {
  TokenError error;
  bool ok = false;
  // The first token breaks up into 1, 2, the point and 5, and the point after the blank is a token
  // of its own, which makes five actions. The indexes below count from 0.
  const std::vector<BatchAction> actions = ParseKeySequence("12.5 .", error, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(actions.size(), 5u);
  EXPECT_EQ(actions[2].column, 2);  // "."
  EXPECT_EQ(actions[2].row, 3);
  EXPECT_EQ(actions[3].column, 2);  // "5"
  EXPECT_EQ(actions[3].row, 1);
}

TEST(BatchCli, PenTapsGoThroughTheLayoutsHitTest) {
  // The square root turns 4 into 2 and 9 into 3, so a hit shows at once, while a miss leaves the
  // entry as typed. At 240 by 320 the key takes x = 7 but neither 6 nor 36. At twice the size the
  // same points are doubled: 14 hits and 12 misses.
  const struct {
    const char* screen;
    const char* layout;
    const char* keys;
    const char* line;
  } cases[] = {
      {"240x320", "0", "4 pen:7,63", "2.0000\n"},
      {"240x320", "0", "4 pen:6,63", "4\n"},  // on the origin line: a miss
      {"240x320", "0", "4 pen:36,63", "4\n"},
      {"480x640", "0", "4 pen:14,126", "2.0000\n"},
      {"480x640", "0", "4 pen:12,126", "4\n"},
      {"320x240", "1", "9 pen:7,63", "3.0000\n"},
      {"240x320", "2", "6 ENTER 3 pen:68,5", "2.0000\n"},
      {"240x320", "3", "6 ENTER 3 pen:150,265", "2.0000\n"},  // ÷, turned to the bottom
      {"240x240", "4", "9 pen:7,52", "3.0000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " layout " + c.layout + ": " + c.keys);
    const ProcessResult r =
        RunQuillix({"--keys", c.keys, "--screen", c.screen, "--layout", c.layout});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.line);
  }
}

TEST(BatchCli, JsonNamesTheScreenAndTheLayoutShown) {
  // The square screen shows layout 4 although none was asked for, and the machine still remembers
  // layout 0: the layout shown and the one kept are separate values in the JSON.
  const ProcessResult r = RunQuillix({"--keys", "1", "--json", "--screen", "240x240"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"screen\": {\"size\": \"240x240\", \"class\": \"square\", \"scale\": 1, "
                       "\"layout\": 4}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"layout\": 0, \"colours\""), std::string::npos)
      << "the remembered layout stays";
}

// The keys are the same for each picture, so pictures differ only by the options given. Every call
// writes the same file name; the picture is returned by value and so outlasts the next call. If
// reading fails, the failure is recorded and an empty picture comes back.
Picture Screenshot(const std::vector<std::string>& args, const testing::TemporaryDirectory& dir) {
  const std::string file = (dir / "face.png").string();
  std::vector<std::string> all = {"--keys", "1 ENTER 2", "--screenshot", file};
  all.insert(all.end(), args.begin(), args.end());
  const ProcessResult r = RunQuillix(all);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string error;
  std::optional<Picture> p = ReadPng(file, 0, {4096, 4096}, error);
  EXPECT_TRUE(p) << error;
  return p ? *p : Picture{};
}

TEST(BatchCli, ScreenshotsHaveTheSizeOfTheWindowInEveryLayout) {
  testing::TemporaryDirectory dir;
  // The plain window is twice the small one: 240 by 294 becomes 480 by 588, and 320 by 214 becomes
  // 640 by 428. Zoom multiplies the same way, 214 times 1.5 being 321. The portrait and landscape
  // faces are 26 pixels lower than the screen they are named for; the square one keeps its full
  // height.
  const struct {
    std::vector<std::string> args;
    int width, height;
  } cases[] = {
      {{"--screen", "240x320", "--layout", "0"}, 240, 294},
      {{"--screen", "240x320", "--layout", "2"}, 240, 294},
      {{"--screen", "240x320", "--layout", "3"}, 240, 294},
      {{"--screen", "320x240"}, 320, 214},
      {{"--screen", "240x240"}, 240, 240},
      {{}, 480, 588},
      {{"--layout", "1"}, 640, 428},
      {{"--layout", "3"}, 480, 588},
      {{"--screen", "240x240", "--zoom", "2"}, 480, 480},
      {{"--screen", "320x240", "--zoom", "1.5"}, 480, 321},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Picture p = Screenshot(c.args, dir);
    EXPECT_EQ(p.pixelWidth, c.width);
    EXPECT_EQ(p.pixelHeight, c.height);
  }
}

// Layout 3 is layout 2 turned by a half turn: the keys of the two pictures
// match pixel for pixel, the first at the top left, the other bottom right.
TEST(BatchCli, TheSecondTurnedLayoutIsTheFirstTurnedByAHalfTurn) {
  testing::TemporaryDirectory dir;
  const Picture turned = Screenshot({"--layout", "2"}, dir);
  const Picture back = Screenshot({"--layout", "3"}, dir);
  // The loop addresses both pictures with the size of the first, so a difference in size has to
  // end the test here.
  ASSERT_EQ(turned.pixelWidth, back.pixelWidth);
  ASSERT_EQ(turned.pixelHeight, back.pixelHeight);
  const int w = turned.pixelWidth;
  const int h = turned.pixelHeight;
  int differing = 0;
  int lit = 0;
  // The keyboard part of the face: right of the display strip.
  for (int y = 0; y < h; ++y) {
    for (int x = 100; x < w; ++x) {
      // A half turn sends x to w - 1 - x and y to h - 1 - y: in a picture of 480 by 588 the point
      // (100, 0) is compared with (379, 587).
      differing += turned.At(x, y) != back.At(w - 1 - x, h - 1 - y);
      // Counts the points that differ from the bottom right corner. Two blank pictures would match
      // perfectly, so the second check asks for more than 1000 such points.
      lit += turned.At(x, y) != turned.At(w - 1, h - 1);
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(lit, 1000) << "the keys are drawn at all";
}

}  // namespace
}  // namespace quillix
