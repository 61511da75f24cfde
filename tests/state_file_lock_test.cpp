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
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/session.h"
#include "shell/state_file_writer.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryDirectory;
using Outcome = StateFileLock::Outcome;
using namespace std::chrono_literals;

constexpr uid_t kOtherUser = 65534;  // nobody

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

// Whatever stands at the lock's name and cannot serve as this user's lock
// is refused, as a held lock is, and named: going on unlocked would let two
// writers lose each other's work. Nothing it leads to is touched.
TEST(StateFileLock, ALockFileThatCannotServeIsRefusedAndNamed) {
  TemporaryDirectory dir;
  testing::WriteBytes(dir / "elsewhere", {7});
  testing::WriteBytes(dir / "kept", {7});
  const struct {
    const char* state;
    std::function<void(const fs::path&)> make;
    const char* reason;
  } cases[] = {
      {"link", [&](const fs::path& lock) { fs::create_symlink(dir / "elsewhere", lock); },
       "is a symbolic link"},
      {"fifo", [](const fs::path& lock) { ::mkfifo(lock.c_str(), 0600); }, "is not a regular file"},
      {"folder", [](const fs::path& lock) { fs::create_directory(lock); }, "is a directory"},
      {"hard", [&](const fs::path& lock) { fs::create_hard_link(dir / "kept", lock); },
       "has other names (hard links)"},
      {"foreign",
       [](const fs::path& lock) {
         testing::WriteBytes(lock, {});
         ASSERT_EQ(::chown(lock.c_str(), kOtherUser, kOtherUser), 0);
       },
       "belongs to another user (nobody)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    if (std::string(c.state) == "foreign" && ::geteuid() != 0) continue;  // chown needs root
    testing::WriteBytes(dir / c.state, {});
    c.make(dir / (std::string(c.state) + ".lock"));
    Outcome outcome = Outcome::Taken;
    std::string detail;
    EXPECT_EQ(Take(dir / c.state, outcome, detail), nullptr);
    EXPECT_EQ(outcome, Outcome::Unusable);
    EXPECT_NE(detail.find(c.reason), std::string::npos) << detail;
  }
  EXPECT_EQ(testing::ReadBytes(dir / "elsewhere"), std::vector<std::uint8_t>{7});
  EXPECT_EQ(testing::ReadBytes(dir / "kept"), std::vector<std::uint8_t>{7});
}

// The owner of the state file may hold its lock, whoever runs (root
// looking after another user's file).
TEST(StateFileLock, TheStateFilesOwnersLockServes) {
  if (::geteuid() != 0) GTEST_SKIP() << "chown needs root";
  TemporaryDirectory dir;
  testing::WriteBytes(dir / "s", {});
  testing::WriteBytes(dir / "s.lock", {});
  ASSERT_EQ(::chown((dir / "s").c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chown((dir / "s.lock").c_str(), kOtherUser, kOtherUser), 0);
  Outcome outcome = Outcome::NoLock;
  std::string detail;
  EXPECT_NE(Take(dir / "s", outcome, detail), nullptr) << detail;
}

// A state file name too long to take ".lock" (251 to 255 bytes) still has
// a lock that keeps a second writer out.
TEST(StateFileLock, AStateFileWithTheLongestNamesStillHasALock) {
  TemporaryDirectory dir;
  for (const std::size_t length : {250, 251, 255}) {
    SCOPED_TRACE(length);
    const fs::path file = dir / std::string(length, 'q');
    Outcome outcome = Outcome::NoLock;
    std::string detail;
    auto held = Take(file, outcome, detail);
    ASSERT_NE(held, nullptr) << detail;
    EXPECT_LE(LockFileOf(file).filename().string().size(), 255U);
    EXPECT_EQ(Take(file, outcome, detail), nullptr);
    EXPECT_EQ(outcome, Outcome::Held);
  }
  // Two long names alike in all the lock's name keeps of them have two locks.
  const std::string common(240, 'a');
  EXPECT_NE(LockFileOf(dir / (common + std::string(15, 'b'))),
            LockFileOf(dir / (common + std::string(15, 'c'))));
}

// A lock file removed, or another file put in its place, no longer keeps
// writers out: the holder can tell.
TEST(StateFileLock, TheHolderKnowsWhenItsLockFileIsGone) {
  TemporaryDirectory dir;
  Outcome outcome = Outcome::NoLock;
  std::string detail;
  auto held = Take(dir / "s", outcome, detail);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->StillAt(dir / "s"));
  fs::create_hard_link(dir / "s.lock", dir / "other");
  EXPECT_FALSE(held->StillAt(dir / "s"));
  fs::remove(dir / "other");
  EXPECT_TRUE(held->StillAt(dir / "s"));
  fs::remove(dir / "s.lock");
  EXPECT_FALSE(held->StillAt(dir / "s"));
  testing::WriteBytes(dir / "s.lock", {});
  EXPECT_FALSE(held->StillAt(dir / "s"));
}

// In a folder the user cannot write, the reason given is why the lock file
// could not be made, not why a second, read-only try found none.
TEST(StateFileLock, AnUnwritableFolderIsNamedForWhatItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  TemporaryDirectory dir;
  fs::permissions(dir.Path(), fs::perms(0755));
  int said[2];
  ASSERT_EQ(::pipe(said), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(1);
    Outcome outcome = Outcome::Taken;
    std::string detail;
    Take(dir / "s", outcome, detail);
    detail = (outcome == Outcome::NoLock ? "NoLock " : "other ") + detail;
    [[maybe_unused]] const ssize_t n = ::write(said[1], detail.data(), detail.size());
    ::_exit(0);
  }
  ::close(said[1]);
  std::string detail;
  char buffer[512];
  for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) detail.append(buffer, n);
  ::close(said[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(detail.rfind("NoLock ", 0), 0U) << detail;
  EXPECT_NE(detail.find("Permission denied"), std::string::npos) << detail;
  EXPECT_FALSE(fs::exists(dir / "s.lock"));
}

// A writer writes over its own file only: a lock taken again after it was
// removed, or a file touched but holding what it wrote, goes on as before;
// another writer's file and another's conflict file are left as they are,
// and the work goes to the first free conflict name, said once.
TEST(StateFileWriter, NeverWritesOverAnotherWritersFile) {
  TemporaryDirectory dir;
  const fs::path file = dir / "s";
  testing::WriteBytes(file, {1});
  Outcome outcome = Outcome::NoLock;
  std::string detail;
  StateFileWriter writer(file, Take(file, outcome, detail), "the test");
  writer.NoteCurrent();
  std::string error;
  std::string notice;
  const std::vector<std::uint8_t> a{2};
  const std::vector<std::uint8_t> b{3};
  const std::vector<std::uint8_t> c{4};
  ASSERT_TRUE(writer.Write(a, error, notice)) << error;
  EXPECT_EQ(testing::ReadBytes(file), a);

  fs::remove(dir / "s.lock");
  fs::last_write_time(file, fs::last_write_time(file) - 1h);
  ASSERT_TRUE(writer.Write(b, error, notice)) << error;
  EXPECT_EQ(testing::ReadBytes(file), b);
  EXPECT_TRUE(fs::is_regular_file(dir / "s.lock"));
  EXPECT_EQ(notice, "");

  testing::WriteBytes(file, {9});
  testing::WriteBytes(dir / "s.conflict", {8});
  ASSERT_TRUE(writer.Write(c, error, notice)) << error;
  EXPECT_EQ(testing::ReadBytes(file), std::vector<std::uint8_t>{9});
  EXPECT_EQ(testing::ReadBytes(dir / "s.conflict"), std::vector<std::uint8_t>{8});
  const fs::path ours = fs::weakly_canonical(dir / "s.conflict.2");
  EXPECT_EQ(testing::ReadBytes(ours), c);
  EXPECT_NE(notice.find(ours.string()), std::string::npos) << notice;
  EXPECT_EQ(writer.DivertedTo(), ours);

  ASSERT_TRUE(writer.Write(a, error, notice)) << error;
  EXPECT_EQ(notice, "");
  EXPECT_EQ(testing::ReadBytes(ours), a);
  EXPECT_EQ(testing::ReadBytes(file), std::vector<std::uint8_t>{9});
}

// Its lock removed and taken by another writer: nothing is written to the
// state file, even one that still holds what this writer wrote.
TEST(StateFileWriter, ALockTakenByAnotherKeepsItsHandsOff) {
  TemporaryDirectory dir;
  const fs::path file = dir / "s";
  Outcome outcome = Outcome::NoLock;
  std::string detail;
  StateFileWriter writer(file, Take(file, outcome, detail), "the test");
  writer.NoteCurrent();
  fs::remove(dir / "s.lock");
  auto other = Take(file, outcome, detail);
  ASSERT_NE(other, nullptr);
  std::string error;
  std::string notice;
  ASSERT_TRUE(writer.Write({{5}}, error, notice)) << error;
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(testing::ReadBytes(dir / "s.conflict"), std::vector<std::uint8_t>{5});
  EXPECT_NE(notice.find("holds a new one"), std::string::npos) << notice;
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

// The calculator under test: this build's, or another named by
// QUILLIX_UNDER_TEST (an earlier build, to see a test fail there).
const char* Binary() {
  const char* other = std::getenv("QUILLIX_UNDER_TEST");
  return other != nullptr && *other != '\0' ? other : QUILLIX_BINARY;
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

  // A window (Qt's offscreen platform, no display for a message box) or a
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
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      if (writer == Writer::WindowWithoutRuntime) {
        ::unsetenv("XDG_RUNTIME_DIR");
      } else {
        ::setenv("XDG_RUNTIME_DIR", (home_ / "run").c_str(), 1);
      }
      ::alarm(60);
      std::vector<std::string> args = {Binary()};
      if (writer == Writer::Batch) {
        args.insert(args.end(), {"--state", StateFile().string()});
        args.insert(args.end(), batchArgs.begin(), batchArgs.end());
      }
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(Binary(), argv.data());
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

// Every way around an open window's lock (the lock file removed as
// "stale", replaced by what cannot serve as a lock, given to another user,
// its whole folder removed and made again), with every other writer: the
// other's work is either refused with its reason or kept in the state file,
// and the window's own work is never written over it unseen: it goes beside
// it, as FILE.conflict, said on stderr, and the window ends with 4.
TEST_F(WritersTest, NoWriteIsLostWhenTheWindowsLockIsWalkedAround) {
  enum class Second { Keys, LoadProgram, Window };
  const fs::path lock = StateFile().string() + ".lock";
  const fs::path conflict = StateFile().string() + ".conflict";
  const struct {
    const char* name;
    std::function<void()> fault;
    bool refused;  // the other writer must be refused
  } faults[] = {
      {"lock removed", [&] { fs::remove(lock); }, false},
      {"lock now a directory", [&] { fs::remove(lock), fs::create_directory(lock); }, true},
      {"lock now a FIFO", [&] { fs::remove(lock), ::mkfifo(lock.c_str(), 0600); }, true},
      {"lock now a symbolic link",
       [&] { fs::remove(lock), fs::create_symlink(home_ / "elsewhere", lock); }, true},
      {"lock hard-linked", [&] { fs::create_hard_link(lock, home_ / "second-name"); }, true},
      {"lock given to another user", [&] { ::chown(lock.c_str(), kOtherUser, kOtherUser); }, true},
      {"folder removed and made again",
       [&] {
         fs::remove_all(StateFile().parent_path());
         fs::create_directories(StateFile().parent_path());
       },
       false},
  };
  testing::WriteBytes(home_ / "listing", {});
  std::ofstream(home_ / "listing") << "001:    f  LBL  A\n002:      4\n";
  for (const auto& f : faults) {
    if (std::string(f.name) == "lock given to another user" && ::geteuid() != 0) continue;
    for (const Second second : {Second::Keys, Second::LoadProgram, Second::Window}) {
      SCOPED_TRACE(std::string(f.name) + ", then " +
                   (second == Second::Keys          ? "--keys"
                    : second == Second::LoadProgram ? "--load-program"
                                                    : "a second window"));
      fs::remove_all(home_ / "data");
      fs::remove(home_ / "second-name");
      EXPECT_EQ(Recall("7 STO 4"), "7.0000\n");  // the window's work: R4 = 7
      const Process window = Start(Writer::WindowWithRuntime);
      ASSERT_TRUE(HoldsLock(window)) << ReadText(window.err);
      std::this_thread::sleep_for(std::chrono::milliseconds(Session::kLongestUnsaved + 200));
      const std::vector<std::uint8_t> mine = testing::ReadBytes(StateFile());
      f.fault();

      Process other;
      if (second == Second::Window) {
        other = Start(Writer::WindowWithoutRuntime);
        if (!f.refused) {
          EXPECT_TRUE(HoldsLock(other)) << ReadText(other.err);
          std::this_thread::sleep_for(std::chrono::milliseconds(Session::kLongestUnsaved + 200));
          ::kill(other.pid, SIGTERM);
        }
      } else {
        other = Start(Writer::Batch,
                      second == Second::Keys
                          ? std::vector<std::string>{"--lock-timeout", "0.2", "--keys", "5 STO 3"}
                          : std::vector<std::string>{"--lock-timeout", "0.2", "--load-program",
                                                     (home_ / "listing").string()});
      }
      const int otherStatus = Wait(other);
      const std::vector<std::uint8_t> theirs = testing::ReadBytes(StateFile());
      if (f.refused) {
        EXPECT_EQ(otherStatus, second == Second::Window ? 255 : 7) << ReadText(other.err);
        EXPECT_NE(ReadText(other.err).find("cannot be locked"), std::string::npos)
            << ReadText(other.err);
        EXPECT_EQ(theirs, mine) << "the refused writer changed the file";
      } else {
        EXPECT_EQ(otherStatus, 0) << ReadText(other.err);
      }

      ::kill(window.pid, SIGTERM);
      const int windowStatus = Wait(window);
      const std::vector<std::uint8_t> after = testing::ReadBytes(StateFile());
      EXPECT_EQ(after, theirs) << "the window wrote over the other writer's work";
      if (after != mine) {
        EXPECT_EQ(testing::ReadBytes(conflict), mine) << "the window's work was lost";
        EXPECT_EQ(windowStatus, 4);
        EXPECT_NE(ReadText(window.err).find("kept in " + conflict.string()), std::string::npos)
            << ReadText(window.err);
      } else {
        EXPECT_TRUE(windowStatus == 0 || testing::ReadBytes(conflict) == mine)
            << windowStatus << ReadText(window.err);
      }
      fs::remove(lock);  // whatever the fault left there, for the next case
      fs::remove_all(lock);
    }
  }
}

// Another user cannot keep the owner out of their state file with a lock
// file made first: it is refused and its owner named.
TEST_F(WritersTest, AnotherUsersLockFileIsRefusedAndItsOwnerNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "chown needs root";
  const fs::path lock = StateFile().string() + ".lock";
  fs::create_directories(StateFile().parent_path());
  std::ofstream(lock) << "a made-up holder\n";
  ASSERT_EQ(::chown(lock.c_str(), kOtherUser, kOtherUser), 0);
  const Process run = Start(Writer::Batch, {"--keys", "5 STO 3"});
  EXPECT_EQ(Wait(run), 7);
  EXPECT_NE(ReadText(run.err).find("belongs to another user (nobody)"), std::string::npos)
      << ReadText(run.err);
  EXPECT_FALSE(fs::exists(StateFile())) << "it ran";
}

// A listing is only read: beside an open window it is printed at once and
// nothing waits for the window's lock; a missing state file is said, and
// leaves no lock file behind.
TEST_F(WritersTest, AListingNeverWaitsForTheWindow) {
  EXPECT_EQ(Recall("g R/S f SST SQRT 4 g R/S"), "0.0000\n");
  const Process window = Start(Writer::WindowWithRuntime);
  ASSERT_TRUE(HoldsLock(window)) << ReadText(window.err);
  // No patience at all: a listing that wanted the window's lock is refused.
  const Process listing = Start(Writer::Batch, {"--lock-timeout", "0", "--list-program"});
  EXPECT_EQ(Wait(listing), 0) << ReadText(listing.err);
  EXPECT_EQ(ReadText(listing.out), "001:    f  LBL  A\n002:      4\n");
  ::kill(window.pid, SIGTERM);
  EXPECT_EQ(Wait(window), 0);

  fs::remove_all(StateFile().parent_path());
  const Process missing = Start(Writer::Batch, {"--list-program"});
  EXPECT_EQ(Wait(missing), 2);
  EXPECT_NE(ReadText(missing.err).find("no state file"), std::string::npos)
      << ReadText(missing.err);
  EXPECT_FALSE(fs::exists(StateFile().string() + ".lock"));
}

}  // namespace
}  // namespace quillix
