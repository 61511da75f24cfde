// What the program writes never damages what was there: a screenshot or a
// save replaces a regular file whole or not at all, keeps its mode and
// owner, never removes the path it was given, and leaves anything that is
// not a regular file alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/durable_file.h"
#include "shell/software/png_file.h"
#include "temporary_directory.h"

namespace quillix::testing {
namespace {

// Conditions set up for one run of the program, applied in the child process only.
struct Limits {
  // Largest file the run may write, in bytes; 0 no limit.
  rlim_t fileSize = 0;
  // The usual mask, under which new files are readable by everyone but writable only by their
  // owner.
  mode_t umask = 022;
};

// Runs quillix with the arguments; its exit status, or -1 when a signal (the
// alarm of a run that hung) ended it.
int RunQuillix(const std::vector<std::string>& args, const Limits& limits = {}) {
  // The limits and the mask are set after the fork, so they bind the program but not the tests.
  const pid_t child = ::fork();
  if (child == 0) {
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, STDOUT_FILENO);
    ::dup2(devnull, STDERR_FILENO);
    ::umask(limits.umask);
    // The limit, the ignored signal, the mask and the alarm all stay in force across execv.
    // Without ignoring SIGXFSZ the signal would kill the program, and its handling of a failed
    // write would not be seen.
    if (limits.fileSize != 0) {
      // A full disk as the program meets it: writes past the limit fail.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{limits.fileSize, limits.fileSize};
      ::setrlimit(RLIMIT_FSIZE, &size);
    }
    ::alarm(30);
    // execv wants an array of mutable char pointers that ends with null. The strings still belong
    // to args, which lives until the program is replaced.
    std::vector<char*> argv = {const_cast<char*>(QUILLIX_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(QUILLIX_BINARY, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // An exit status is never negative, so -1 cannot be mistaken for one.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit status expected when the picture could not be written. Comparing with it tells a
// refusal from a crash or another error.
constexpr int kScreenshotNotWritten = 6;

std::vector<std::string> Shot(const std::filesystem::path& file) {
  return {"--keys", "1 ENTER 2", "--screenshot", file.string()};
}

// Uses lstat, so a link reports its own mode and not that of its target. The zeroed struct gives 0
// when the file does not exist.
mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  ::lstat(file.c_str(), &info);
  return info.st_mode;
}

// Decodes the file instead of looking only at its name or size, so a picture that was cut short
// does not pass.
bool IsPng(const std::filesystem::path& file) {
  std::string error;
  return ReadPngBytes(ReadBytes(file), 0, {4096, 4096}, error).has_value();
}

TEST(ScreenshotFile, AFailedWriteLeavesTheFileThatWasThere) {
  TemporaryDirectory dir;
  const std::vector<std::uint8_t> mine = {'m', 'i', 'n', 'e'};
  WriteBytes(dir / "face.png", mine);
  const std::vector<std::string> before = Listing(dir.Path());
  // The picture needs more than 2048 bytes, so the write fails partway. The old file must keep its
  // bytes and the half-written data must leave no entry behind.
  EXPECT_EQ(RunQuillix(Shot(dir / "face.png"), {.fileSize = 2048, .umask = 022}),
            kScreenshotNotWritten);
  EXPECT_EQ(ReadBytes(dir / "face.png"), mine);
  EXPECT_EQ(Listing(dir.Path()), before) << "no temporary left";
}

TEST(ScreenshotFile, OnlyARegularFileOrNoneIsReplaced) {
  TemporaryDirectory dir;
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  MakeSocket(dir / "socket");
  // The target is relative to the directory of the link, so it names the fifo next to it.
  std::filesystem::create_symlink("fifo", dir / "link_to_fifo");
  const std::vector<std::string> before = Listing(dir.Path());
  for (const char* name : {"folder", "fifo", "socket", "link_to_fifo"}) {
    SCOPED_TRACE(name);
    // Opening a fifo for writing blocks while nobody reads it. A program that tried would hang
    // until the alarm and return -1 instead of the expected status.
    EXPECT_EQ(RunQuillix(Shot(dir / name)), kScreenshotNotWritten);
    EXPECT_EQ(Listing(dir.Path()), before);
  }
}

// The picture must go to the target of the link. Replacing the path as given would turn the link
// into a regular file and leave old.png with its old bytes.
TEST(ScreenshotFile, ALinkStaysALinkToTheNewPicture) {
  TemporaryDirectory dir;
  WriteBytes(dir / "old.png", {'o', 'l', 'd'});
  std::filesystem::create_symlink("old.png", dir / "face.png");
  ASSERT_EQ(RunQuillix(Shot(dir / "face.png")), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "face.png"));
  EXPECT_TRUE(IsPng(dir / "old.png"));
}

TEST(ScreenshotFile, ANewPictureIsAsTheUmaskAllowsAnOldOneKeepsItsMode) {
  TemporaryDirectory dir;
  ASSERT_EQ(RunQuillix(Shot(dir / "new.png"), {.fileSize = 0, .umask = 027}), 0);
  // A new file starts from 0666, and the mask 027 takes away group write and all rights of others,
  // leaving 0640. The & 07777 removes the file type bits.
  EXPECT_EQ(ModeOf(dir / "new.png") & 07777, 0640u);
  WriteBytes(dir / "old.png", {'o'});
  ::chmod((dir / "old.png").c_str(), 0604);
  ASSERT_EQ(RunQuillix(Shot(dir / "old.png")), 0);
  // Under the default mask a new file would get 0644, so 0604 can only have come from the old
  // file.
  EXPECT_EQ(ModeOf(dir / "old.png") & 07777, 0604u);
  EXPECT_TRUE(IsPng(dir / "old.png"));
}

TEST(DurableFile, ASaveKeepsTheModeOfTheFileItReplaces) {
  TemporaryDirectory dir;
  const std::filesystem::path file = dir / "state";
  WriteBytes(file, {1});
  ::chmod(file.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(ReplaceFile(file, std::vector<std::uint8_t>{2, 3}, error)) << error;
  EXPECT_EQ(ModeOf(file) & 07777, 0640u);
  EXPECT_EQ(ReadBytes(file), (std::vector<std::uint8_t>{2, 3}));
}

// Root saving a user's file gives it back to the user, who can still read it.
TEST(DurableFile, ASaveKeepsTheOwnerOfTheFileItReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  TemporaryDirectory dir;
  const std::filesystem::path file = dir / "state";
  WriteBytes(file, {1});
  // Numbers without an account will do, since chown takes any id from root.
  constexpr uid_t kUser = 4242;
  constexpr gid_t kGroup = 4343;
  ASSERT_EQ(::chown(file.c_str(), kUser, kGroup), 0);
  std::string error;
  ASSERT_TRUE(ReplaceFile(file, std::vector<std::uint8_t>{2}, error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kUser);
  EXPECT_EQ(info.st_gid, kGroup);
}

TEST(DurableFile, AFileWithTheLongestNameCanBeSaved) {
  TemporaryDirectory dir;
  // No character can be added to a name of NAME_MAX bytes, so a temporary named by extending it
  // could not be created.
  const std::filesystem::path file = dir / std::string(NAME_MAX, 's');
  std::string error;
  ASSERT_TRUE(ReplaceFile(file, std::vector<std::uint8_t>{7}, error)) << error;
  // The first save creates the file and the second replaces it, so both ways are tried with the
  // long name.
  ASSERT_TRUE(ReplaceFile(file, std::vector<std::uint8_t>{8}, error)) << error;
  EXPECT_EQ(ReadBytes(file), std::vector<std::uint8_t>{8});
  EXPECT_EQ(dir.Entries().size(), 1u) << "no temporary left";
}

TEST(DurableFile, NothingButARegularFileIsReplaced) {
  TemporaryDirectory dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  const std::vector<std::string> before = Listing(dir.Path());
  for (const char* name : {"fifo", "folder"}) {
    SCOPED_TRACE(name);
    std::string error;
    // Asking beforehand and replacing must both refuse, because a caller may go straight to
    // ReplaceFile().
    EXPECT_FALSE(CanReplace(dir / name, error));
    EXPECT_FALSE(ReplaceFile(dir / name, std::vector<std::uint8_t>{1}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Listing(dir.Path()), before);
  }
}

}  // namespace
}  // namespace quillix::testing
