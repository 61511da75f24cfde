#include "shell/qt/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "temporary_directory.h"

namespace quillix {
namespace {

using Claim = InstanceGuard::Claim;
using testing::TemporaryDirectory;

// Counts the raise requests the listening thread reports.
class RaiseCounter {
 public:
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return count_ >= count; });
  }
  int Count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

std::unique_ptr<InstanceGuard> ClaimIn(const std::filesystem::path& dir, Claim expected) {
  Claim claim = Claim::Unavailable;
  std::string error;
  std::unique_ptr<InstanceGuard> guard = InstanceGuard::TryClaim(dir, claim, error);
  EXPECT_EQ(claim, expected) << error;
  return guard;
}

void SendRaw(const std::filesystem::path& socketPath, const std::string& bytes) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

TEST(SingleInstance, SecondClaimRaisesTheFirst) {
  TemporaryDirectory tmp;
  const auto dir = tmp / "run";
  RaiseCounter raises;
  std::unique_ptr<InstanceGuard> first = ClaimIn(dir, Claim::First);
  ASSERT_NE(first, nullptr);
  first->Listen(raises.Callback());

  EXPECT_EQ(ClaimIn(dir, Claim::OtherRunning), nullptr);
  EXPECT_TRUE(raises.WaitFor(1));
  EXPECT_EQ(ClaimIn(dir, Claim::OtherRunning), nullptr);
  EXPECT_TRUE(raises.WaitFor(2));
  // The second start hears the first window took its request.
  Claim claim = Claim::Unavailable;
  std::string error;
  EXPECT_EQ(InstanceGuard::TryClaim(dir, claim, error), nullptr);
  EXPECT_EQ(claim, Claim::OtherRunning);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(raises.WaitFor(3));
}

TEST(SingleInstance, DirectoryAndSocketArePrivate) {
  TemporaryDirectory tmp;
  const auto dir = tmp / "run";
  std::filesystem::create_directory(dir);
  ::chmod(dir.c_str(), 0757);  // made by someone careless: anyone may write in it
  std::unique_ptr<InstanceGuard> guard = ClaimIn(dir, Claim::First);
  ASSERT_NE(guard, nullptr);
  struct stat info {};
  ASSERT_EQ(::stat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(guard->SocketPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // Its owner may connect; nobody else has any right to it.
  EXPECT_EQ(info.st_mode & 0600, 0600u);
  EXPECT_EQ(info.st_mode & 077, 0u);
}

// A folder shared with a group (setgid, group-writable) already keeps
// others out: its mode is left as the user made it.
TEST(SingleInstance, AFolderClosedToOthersKeepsItsMode) {
  TemporaryDirectory tmp;
  const auto dir = tmp / "data";
  std::filesystem::create_directory(dir);
  ASSERT_EQ(::chmod(dir.c_str(), 02775), 0);
  std::unique_ptr<InstanceGuard> guard = ClaimIn(dir, Claim::First);
  ASSERT_NE(guard, nullptr);
  struct stat info {};
  ASSERT_EQ(::stat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 02775u);
}

TEST(SingleInstance, AnythingButTheRequestIsIgnored) {
  TemporaryDirectory tmp;
  RaiseCounter raises;
  std::unique_ptr<InstanceGuard> first = ClaimIn(tmp / "run", Claim::First);
  ASSERT_NE(first, nullptr);
  first->Listen(raises.Callback());

  for (const std::string& junk : std::vector<std::string>{"", "rais", "raise", "raise\nraise\n",
                                                          "RAISE\n", std::string(4096, 'x')}) {
    SendRaw(first->SocketPath(), junk);
  }
  SendRaw(first->SocketPath(), std::string(kRaiseRequest));
  ASSERT_TRUE(raises.WaitFor(1));
  // Requests are served in order: the junk before it has been read by now.
  EXPECT_EQ(raises.Count(), 1);
}

TEST(SingleInstance, ClosingTheFirstFreesTheLock) {
  TemporaryDirectory tmp;
  const auto dir = tmp / "run";
  std::unique_ptr<InstanceGuard> first = ClaimIn(dir, Claim::First);
  first->Listen([] {});
  const std::filesystem::path socketPath = first->SocketPath();
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(socketPath));
  EXPECT_NE(ClaimIn(dir, Claim::First), nullptr);
}

// A window killed outright leaves its lock file and socket behind; the kernel
// has dropped the lock, so the next start is the first.
TEST(SingleInstance, CrashedInstanceDoesNotBlock) {
  TemporaryDirectory tmp;
  const auto dir = tmp / "run";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Claim claim;
    std::string error;
    auto guard = InstanceGuard::TryClaim(dir, claim, error);
    const char byte = claim == Claim::First ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(ClaimIn(dir, Claim::OtherRunning), nullptr);  // alive: it holds the lock

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(std::filesystem::exists(dir / "window.socket"));

  RaiseCounter raises;
  std::unique_ptr<InstanceGuard> next = ClaimIn(dir, Claim::First);
  ASSERT_NE(next, nullptr);
  next->Listen(raises.Callback());
  EXPECT_TRUE(AskToRaise(next->SocketPath(), 1000));
  EXPECT_TRUE(raises.WaitFor(1));
}

TEST(SingleInstance, RuntimeDirectoryFallsBackWhenUnusable) {
  const std::filesystem::path data = "/home/u/.local/share/quillix";
  EXPECT_EQ(InstanceDirectoryFrom("/run/user/7", data), "/run/user/7/quillix");
  EXPECT_EQ(InstanceDirectoryFrom(nullptr, data), data);
  EXPECT_EQ(InstanceDirectoryFrom("", data), data);
  EXPECT_EQ(InstanceDirectoryFrom("relative/dir", data), data);
}

// Someone who could create the directory's name first left a link there:
// the claim touches nothing where it leads.
TEST(SingleInstance, ALinkInThePlaceOfTheDirectoryIsRefused) {
  TemporaryDirectory tmp;
  const auto target = tmp / "theirs";
  std::filesystem::create_directory(target);
  ::chmod(target.c_str(), 0755);
  testing::MakeSocket(target / "window.socket");
  std::filesystem::create_symlink(target, tmp / "run");
  const std::vector<std::string> before = testing::Listing(target);
  Claim claim = Claim::First;
  std::string error;
  EXPECT_EQ(InstanceGuard::TryClaim(tmp / "run", claim, error), nullptr);
  EXPECT_EQ(claim, Claim::Unavailable);
  EXPECT_NE(error.find("link"), std::string::npos) << error;
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_EQ(testing::Listing(target), before);
}

TEST(SingleInstance, ADirectoryOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a directory to another user";
  TemporaryDirectory tmp;
  const auto dir = tmp / "run";
  std::filesystem::create_directory(dir);
  ::chmod(dir.c_str(), 0755);
  ASSERT_EQ(::chown(dir.c_str(), 4242, 4242), 0);
  Claim claim = Claim::First;
  std::string error;
  EXPECT_EQ(InstanceGuard::TryClaim(dir, claim, error), nullptr);
  EXPECT_EQ(claim, Claim::Unavailable);
  EXPECT_NE(error.find("another user"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "window.lock"));
}

// Two windows whose runtime directory is unusable still share one lock.
TEST(SingleInstance, TheDataDirectoryHoldsTheLockWhenTheRuntimeDirectoryCannot) {
  TemporaryDirectory tmp;
  testing::WriteBytes(tmp / "runtime", {'x'});  // a file where a directory should be
  const std::vector<std::filesystem::path> places =
      InstanceDirectoriesFrom((tmp / "runtime").c_str(), tmp / "data");
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0], tmp / "runtime" / "quillix");
  Claim claim = Claim::Unavailable;
  std::string error;
  std::unique_ptr<InstanceGuard> first = InstanceGuard::TryClaim(places, claim, error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(claim, Claim::First);
  EXPECT_TRUE(std::filesystem::exists(tmp / "data" / "window.lock"));
  first->Listen([] {});
  EXPECT_EQ(InstanceGuard::TryClaim(places, claim, error), nullptr);
  EXPECT_EQ(claim, Claim::OtherRunning);
  EXPECT_EQ(InstanceDirectoriesFrom(nullptr, std::nullopt).size(), 0u);
}

// A first window that is stopped takes no requests: every second start
// must end saying the window does not answer, the first ones too, whose
// connections its queue still takes. The starts run in a child that an
// alarm ends, so a hang fails the test.
TEST(SingleInstance, ASecondStartGivesUpOnAWindowThatDoesNotAnswer) {
  TemporaryDirectory tmp;
  const auto dir = tmp / "run";
  std::unique_ptr<InstanceGuard> stopped = ClaimIn(dir, Claim::First);
  ASSERT_NE(stopped, nullptr);  // it never listens: nobody accepts
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);
    bool toldEachTime = true;
    for (int start = 0; start < 8; ++start) {
      Claim claim = Claim::First;
      std::string error;
      if (InstanceGuard::TryClaim(dir, claim, error) != nullptr || claim != Claim::OtherRunning) {
        ::_exit(2);
      }
      toldEachTime = toldEachTime && error.find("does not answer") != std::string::npos;
    }
    ::_exit(toldEachTime ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "a second start hung";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SingleInstance, NobodyListeningIsReported) {
  TemporaryDirectory tmp;
  EXPECT_FALSE(AskToRaise(tmp / "none.socket", 100));
}

}  // namespace
}  // namespace quillix
