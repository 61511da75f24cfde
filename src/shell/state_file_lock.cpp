#include "shell/state_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace quillix {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kRetryInterval{20};
constexpr std::size_t kLongestHolderText = 200;

std::string Reason(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Opened for writing the holder's name where the file lets us; a lock file
// another user made (su) still serves read-only, as flock needs no more.
int OpenLockFile(const fs::path& lockFile, std::string& detail) {
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
  if (fd < 0 && errno == EACCES) fd = ::open(lockFile.c_str(), O_RDONLY | kFlags);
  if (fd < 0) {
    detail = errno == ELOOP ? lockFile.string() + " is a symbolic link"
                            : Reason("cannot open " + lockFile.string());
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    detail = lockFile.string() + " is not a regular file";
    ::close(fd);
    return -1;
  }
  // The holder's name is written into it: a file with another name too (a
  // hard link) may be someone's data, and is left alone.
  if (info.st_nlink != 1) {
    detail = lockFile.string() + " has other names (hard links)";
    ::close(fd);
    return -1;
  }
  // Held for the whole run: never where a closed standard output or error
  // would send the calculator's answer.
  if (fd <= STDERR_FILENO) {
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    if (high < 0) detail = Reason("cannot keep " + lockFile.string() + " open");
    return high;
  }
  return fd;
}

std::string HolderOf(int fd) {
  char text[kLongestHolderText];
  const ssize_t got = ::pread(fd, text, sizeof text, 0);
  std::string holder(text, got > 0 ? static_cast<std::size_t>(got) : 0);
  while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\0')) holder.pop_back();
  for (char& c : holder) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';  // never a control character on a terminal
  }
  return holder.empty() ? "another calculator" : holder;
}

void WriteHolder(int fd, std::string_view holder) {
  const std::string text = std::string(holder) + " (process " + std::to_string(::getpid()) + ")\n";
  if (::ftruncate(fd, 0) != 0) return;  // a read-only lock file keeps its old text
  [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

fs::path LockFileOf(const fs::path& stateFile) {
  std::error_code error;
  fs::path target = fs::weakly_canonical(stateFile, error);
  if (error) target = stateFile;
  target += ".lock";
  return target;
}

std::unique_ptr<StateFileLock> StateFileLock::Take(const fs::path& stateFile,
                                                   std::string_view holder,
                                                   std::chrono::milliseconds patience,
                                                   Outcome& outcome, std::string& detail) {
  outcome = Outcome::NoLock;
  const int fd = OpenLockFile(LockFileOf(stateFile), detail);
  if (fd < 0) return nullptr;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      WriteHolder(fd, holder);
      outcome = Outcome::Taken;
      return std::unique_ptr<StateFileLock>(new StateFileLock(fd));
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      detail = Reason("cannot lock " + LockFileOf(stateFile).string());
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome = Outcome::Held;
      detail = HolderOf(fd);
      break;
    }
    std::this_thread::sleep_for(kRetryInterval);
  }
  ::close(fd);
  return nullptr;
}

StateFileLock::~StateFileLock() {
  ::close(fd_);  // the kernel lets go of the lock
}

}  // namespace quillix
