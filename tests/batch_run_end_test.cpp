// However a batch run ends (a reader that went away, a signal, a state file
// that cannot be written) the run's work reaches the state file, and the
// exit status and standard error say what happened, once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "temporary_directory.h"

namespace quillix::testing {
namespace {

struct Outcome {
  int status = -1;  // the exit status, or -1 when a signal killed it
  std::string out;
  std::string err;
};

struct Ending {
  bool readerGone = false;  // standard output is a pipe nobody reads
  int signal = 0;           // sent once the file below exists
  std::filesystem::path startedWhen;
};

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Outcome RunQuillix(const TemporaryDirectory& dir, const std::vector<std::string>& args,
                   const Ending& ending = {}) {
  int pipeFds[2] = {-1, -1};
  if (ending.readerGone && ::pipe(pipeFds) != 0) return {};
  const std::filesystem::path out = dir / "stdout.txt";
  const std::filesystem::path err = dir / "stderr.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    const int outFd = ending.readerGone
                          ? pipeFds[1]
                          : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(outFd, STDOUT_FILENO);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(errFd, STDERR_FILENO);
    if (ending.readerGone) ::close(pipeFds[0]);
    // As a shell in the foreground starts it, whatever the test runner's own
    // signals are.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGPIPE, SIGHUP, SIGTERM, SIGINT}) {
      ::signal(s, SIG_DFL);
      sigaddset(&signals, s);
    }
    ::sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    ::alarm(60);
    std::vector<char*> argv = {const_cast<char*>(QUILLIX_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(QUILLIX_BINARY, argv.data());
    ::_exit(127);
  }
  if (ending.readerGone) {
    ::close(pipeFds[0]);  // the reader is gone before anything is written
    ::close(pipeFds[1]);
  }
  if (ending.signal != 0) {
    // The state file is written once the start is done, and the run then
    // goes on: the signal comes while it runs.
    for (int i = 0; i < 300 && !std::filesystem::exists(ending.startedWhen); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(child, ending.signal);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Outcome o;
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadText(out);
  o.err = ReadText(err);
  return o;
}

std::string Recalled(const TemporaryDirectory& dir, const std::filesystem::path& state) {
  return RunQuillix(dir, {"--state", state.string(), "--keys", "RCL 1"}).out;
}

constexpr int kOutputFailed = 5;

TEST(BatchRunEnd, AReaderThatWentAwayGivesStatusFiveAndTheStateIsKept) {
  TemporaryDirectory dir;
  const std::filesystem::path state = dir / "s";
  const Outcome o = RunQuillix(dir, {"--state", state.string(), "--keys", "5 STO 1"},
                               {.readerGone = true, .signal = 0, .startedWhen = {}});
  EXPECT_EQ(o.status, kOutputFailed) << o.err;
  EXPECT_NE(o.err.find("cannot write the display line"), std::string::npos) << o.err;
  EXPECT_EQ(Recalled(dir, state), "5.0000\n");
}

// A program that loops for ever is running when the signal comes.
TEST(BatchRunEnd, ASignalStopsTheRunAndTheStateIsWritten) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    TemporaryDirectory dir;
    const std::filesystem::path state = dir / "s";
    const Outcome o = RunQuillix(dir,
                                 {"--state", state.string(), "--timeout", "50", "--keys",
                                  "5 STO 1 g R/S f SST 1 GTO 1 g R/S R/S"},
                                 {.readerGone = false, .signal = signal, .startedWhen = state});
    EXPECT_EQ(o.status, 128 + signal) << o.err;
    EXPECT_NE(o.err.find("stopped by signal"), std::string::npos) << o.err;
    EXPECT_EQ(Recalled(dir, state), "5.0000\n");
  }
}

TEST(BatchRunEnd, AStateFileThatCannotBeWrittenIsSaidOnce) {
  TemporaryDirectory dir;
  const std::filesystem::path state = dir / "missing" / "s";
  const Outcome o = RunQuillix(dir, {"--state", state.string(), "--keys", "1"});
  EXPECT_EQ(o.status, 4);
  const std::size_t first = o.err.find("cannot write");
  ASSERT_NE(first, std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("cannot write", first + 1), std::string::npos) << o.err;
}

// A screenshot that could never be written stops the run before the state
// file is read or written.
TEST(BatchRunEnd, AScreenshotPathThatIsNoFileIsRefusedBeforeTheStateIsTouched) {
  TemporaryDirectory dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::filesystem::path state = dir / "s";
  const Outcome o = RunQuillix(dir, {"--state", state.string(), "--keys", "5 STO 1", "--screenshot",
                                     (dir / "fifo").string()});
  EXPECT_EQ(o.status, 6) << o.err;
  EXPECT_FALSE(std::filesystem::exists(state));
}

}  // namespace
}  // namespace quillix::testing
