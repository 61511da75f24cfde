// One writer per state file: the lock beside it, and every pair of writers
// (windows started with and without a runtime directory, batch runs) on one
// file, none of which may lose the other's work unseen.
#include "shell/state_file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/session.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryDirectory;
using Outcome = StateFileLock::Outcome;
using namespace std::chrono_literals;

std::unique_ptr<StateFileLock> Take(const fs::path& file, Outcome& outcome, std::string& detail,
                                    std::chrono::milliseconds patience = 0ms) {
  return StateFileLock::Take(file, "the test", patience, outcome, detail);
}

TEST(StateFileLock, OneHolderAtATimeAndTheOtherIsNamed) {
  TemporaryDirectory dir;
  Outcome outcome = Outcome::NoLock;
  std::string detail;
  auto first = Take(dir / "s", outcome, detail);
  ASSERT_NE(first, nullptr) << detail;
  EXPECT_EQ(outcome, Outcome::Taken);
  EXPECT_TRUE(fs::is_regular_file(dir / "s.lock"));
  // flock locks belong to the open file: a second open in this process
  // stands for a second calculator.
  EXPECT_EQ(Take(dir / "s", outcome, detail, 100ms), nullptr);
  EXPECT_EQ(outcome, Outcome::Held);
  EXPECT_EQ(detail, "the test (process " + std::to_string(::getpid()) + ")");
  first.reset();
  EXPECT_NE(Take(dir / "s", outcome, detail), nullptr);
  EXPECT_TRUE(fs::is_regular_file(dir / "s.lock"));  // never removed
}

TEST(StateFileLock, AWaiterGetsTheLockOnceItIsLetGo) {
  TemporaryDirectory dir;
  Outcome outcome = Outcome::NoLock;
  std::string detail;
  auto first = Take(dir / "s", outcome, detail);
  ASSERT_NE(first, nullptr);
  std::thread release([&first] {
    std::this_thread::sleep_for(200ms);
    first.reset();
  });
  Outcome waited = Outcome::NoLock;
  std::string waitDetail;
  EXPECT_NE(Take(dir / "s", waited, waitDetail, 5000ms), nullptr) << waitDetail;
  release.join();
}

TEST(StateFileLock, AKilledHolderLeavesNoStaleLock) {
  TemporaryDirectory dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    Outcome outcome = Outcome::NoLock;
    std::string detail;
    auto lock = Take(dir / "s", outcome, detail);
    [[maybe_unused]] const ssize_t said = ::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  Outcome outcome = Outcome::NoLock;
  std::string detail;
  EXPECT_EQ(Take(dir / "s", outcome, detail), nullptr);
  EXPECT_EQ(outcome, Outcome::Held);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_NE(Take(dir / "s", outcome, detail), nullptr) << detail;
  ::close(ready[0]);
  ::close(ready[1]);
}

// Two names of one file (a symbolic link, a linked folder) share one lock:
// it lies beside the file the state is written to.
TEST(StateFileLock, EveryNameOfTheFileSharesOneLock) {
  TemporaryDirectory dir;
  fs::create_directory(dir / "real");
  testing::WriteBytes(dir / "real" / "s", {1});
  fs::create_symlink("real/s", dir / "link");
  fs::create_directory_symlink("real", dir / "folder");
  EXPECT_EQ(LockFileOf(dir / "link"), fs::canonical(dir.Path()) / "real" / "s.lock");
  Outcome outcome = Outcome::NoLock;
  std::string detail;
  auto held = Take(dir / "link", outcome, detail);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(Take(dir / "real" / "s", outcome, detail), nullptr);
  EXPECT_EQ(Take(dir / "folder" / "s", outcome, detail), nullptr);
  EXPECT_EQ(outcome, Outcome::Held);
}

TEST(StateFileLock, ALinkOrAFifoInPlaceOfTheLockFileIsNotUsed) {
  TemporaryDirectory dir;
  testing::WriteBytes(dir / "elsewhere", {7});
  fs::create_symlink(dir / "elsewhere", dir / "s.lock");
  ASSERT_EQ(::mkfifo((dir / "t.lock").c_str(), 0600), 0);
  testing::WriteBytes(dir / "kept", {7});
  fs::create_hard_link(dir / "kept", dir / "u.lock");
  for (const char* name : {"s", "t", "u"}) {
    SCOPED_TRACE(name);
    Outcome outcome = Outcome::Taken;
    std::string detail;
    EXPECT_EQ(Take(dir / name, outcome, detail), nullptr);
    EXPECT_EQ(outcome, Outcome::NoLock);
    EXPECT_FALSE(detail.empty());
  }
  EXPECT_EQ(testing::ReadBytes(dir / "elsewhere"), std::vector<std::uint8_t>{7});
  EXPECT_EQ(testing::ReadBytes(dir / "kept"), std::vector<std::uint8_t>{7});
}

// ---- Writers of one state file, as processes.

struct Process {
  pid_t pid = 0;
  fs::path out;
  fs::path err;
};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

enum class Writer { WindowWithRuntime, WindowWithoutRuntime, Batch };

const char* NameOf(Writer w) {
  switch (w) {
    case Writer::WindowWithRuntime:
      return "window with XDG_RUNTIME_DIR";
    case Writer::WindowWithoutRuntime:
      return "window without XDG_RUNTIME_DIR";
    case Writer::Batch:
      return "batch mode";
  }
  return "";
}

class WritersTest : public ::testing::Test {
 protected:
  fs::path StateFile() const { return home_ / "data" / "quillix" / "qllx121se"; }

  // A window (SDL's dummy video driver, no display for a message box) or a
  // batch run with `keys` on the same state file.
  Process Start(Writer writer, const std::vector<std::string>& batchArgs = {}) {
    static int runs = 0;
    Process run;
    run.out = home_ / ("out" + std::to_string(++runs));
    run.err = home_ / ("err" + std::to_string(runs));
    fs::create_directories(home_ / "run");
    fs::create_directories(StateFile().parent_path());
    run.pid = ::fork();
    if (run.pid == 0) {
      ::dup2(::open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
      ::dup2(::open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
      ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
      ::setenv("SDL_VIDEODRIVER", "dummy", 1);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      if (writer == Writer::WindowWithoutRuntime) {
        ::unsetenv("XDG_RUNTIME_DIR");
      } else {
        ::setenv("XDG_RUNTIME_DIR", (home_ / "run").c_str(), 1);
      }
      ::alarm(60);
      std::vector<std::string> args = {QUILLIX_BINARY};
      if (writer == Writer::Batch) {
        args.insert(args.end(), {"--state", StateFile().string()});
        args.insert(args.end(), batchArgs.begin(), batchArgs.end());
      }
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(QUILLIX_BINARY, argv.data());
      ::_exit(127);
    }
    return run;
  }

  static int Wait(const Process& run) {
    int status = 0;
    ::waitpid(run.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A writer holds the lock once its lock file names it; a window has
  // then written its start too.
  bool HoldsLock(const Process& run, bool started = true) {
    const std::string name = "(process " + std::to_string(run.pid) + ")";
    for (int i = 0; i < 1000; ++i) {
      if (ReadText(StateFile().string() + ".lock").find(name) != std::string::npos &&
          (!started || fs::exists(StateFile()))) {
        return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  static ino_t Inode(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
  }

  std::string Recall(const std::string& keys) {
    const Process run = Start(Writer::Batch, {"--keys", keys});
    Wait(run);
    return ReadText(run.out);
  }

  TemporaryDirectory home_;
};

TEST_F(WritersTest, ASecondWriterOfAnOpenWindowsFileChangesNothingAndSaysWho) {
  const struct {
    Writer first;
    Writer second;
    int status;
  } pairs[] = {
      {Writer::WindowWithRuntime, Writer::WindowWithoutRuntime, 255},
      {Writer::WindowWithoutRuntime, Writer::WindowWithRuntime, 255},
      {Writer::WindowWithRuntime, Writer::Batch, 7},
      {Writer::WindowWithoutRuntime, Writer::Batch, 7},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::string(NameOf(p.first)) + ", then " + NameOf(p.second));
    const Process window = Start(p.first);
    ASSERT_TRUE(HoldsLock(window)) << ReadText(window.err);
    // The window's own saves as it settles (its first layout) are done
    // within a second; from then on only the second writer could write.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * Session::kLongestUnsaved));
    const ino_t before = Inode(StateFile());
    const Process second = Start(p.second, {"--lock-timeout", "0.2", "--keys", "5 STO 3"});
    EXPECT_EQ(Wait(second), p.status);
    EXPECT_NE(
        ReadText(second.err)
            .find("in use by the calculator window (process " + std::to_string(window.pid) + ")"),
        std::string::npos)
        << ReadText(second.err);
    EXPECT_EQ(Inode(StateFile()), before) << "the second writer wrote the file";
    ::kill(window.pid, SIGTERM);
    EXPECT_EQ(Wait(window), 0);
  }
}

// A batch run that ends within the wait is waited for; both runs' work is
// kept, whichever started first.
TEST_F(WritersTest, WritersWaitForABatchRunAndKeepItsWork) {
  // 5 STO 1, then a loop that only the timeout ends, a second on.
  const std::vector<std::string> looping = {"--timeout", "1", "--keys",
                                            "5 STO 1 g R/S f SST SQRT GTO SQRT g R/S GSB SQRT"};
  {
    SCOPED_TRACE("batch, then batch");
    const Process first = Start(Writer::Batch, looping);
    ASSERT_TRUE(HoldsLock(first, false));
    const Process refused = Start(Writer::Batch, {"--lock-timeout", "0", "--keys", "8 STO 2"});
    EXPECT_EQ(Wait(refused), 7);
    EXPECT_NE(ReadText(refused.err)
                  .find("in use by quillix --keys (process " + std::to_string(first.pid) + ")"),
              std::string::npos)
        << ReadText(refused.err);
    const Process waiting = Start(Writer::Batch, {"--lock-timeout", "30", "--keys", "7 STO 2"});
    EXPECT_EQ(Wait(first), 3);
    EXPECT_EQ(Wait(waiting), 0) << ReadText(waiting.err);
    EXPECT_EQ(Recall("RCL 1 RCL 2 +"), "12.0000\n");
  }
  {
    SCOPED_TRACE("batch, then a window");
    fs::remove(StateFile());
    const Process batch = Start(Writer::Batch, looping);
    ASSERT_TRUE(HoldsLock(batch, false));
    const Process window = Start(Writer::WindowWithoutRuntime);
    EXPECT_EQ(Wait(batch), 3);
    ASSERT_TRUE(HoldsLock(window)) << ReadText(window.err);
    ::kill(window.pid, SIGTERM);
    EXPECT_EQ(Wait(window), 0);
    EXPECT_EQ(Recall("RCL 1"), "5.0000\n");
  }
}

// The window refuses a state file that cannot serve, as batch mode does,
// before its face opens: status 2 and the reason on stderr.
TEST_F(WritersTest, TheWindowRefusesAStateFileThatCannotServe) {
  fs::create_directories(StateFile());  // a directory in the file's place
  const Process window = Start(Writer::WindowWithRuntime);
  EXPECT_EQ(Wait(window), 2);
  EXPECT_NE(ReadText(window.err).find("cannot serve as the state file"), std::string::npos)
      << ReadText(window.err);
  EXPECT_TRUE(fs::is_empty(StateFile()));
  EXPECT_FALSE(fs::exists(StateFile().string() + ".lock"));
}

}  // namespace
}  // namespace quillix
