#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "temporary_directory.h"

namespace quillix {
namespace {

// The window, drawn into memory on Qt's offscreen platform, with its data
// directory in `data`.
pid_t StartWindow(const std::filesystem::path& data) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", data.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(QUILLIX_BINARY, QUILLIX_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// The inode of the file once it exists: every save puts a new one in place.
ino_t WaitForFile(const std::filesystem::path& file) {
  struct stat info {};
  for (int tries = 0; tries < 2000; ++tries) {
    if (::stat(file.c_str(), &info) == 0) return info.st_ino;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

TEST(WindowSignals, EverySignalThatEndsTheWindowSavesTheState) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::TemporaryDirectory data;
    const std::filesystem::path file = data / "quillix" / "qllx121se";
    const pid_t pid = StartWindow(data.Path());
    ASSERT_GT(pid, 0);
    const ino_t started = WaitForFile(file);  // the start writes the file at once
    ASSERT_NE(started, 0u);
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_NE(info.st_ino, started);  // written again on the way out
  }
}

}  // namespace
}  // namespace quillix
