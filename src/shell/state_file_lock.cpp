#include "shell/state_file_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "base/durable_file.h"

namespace quillix {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kRetryInterval{20};
constexpr std::size_t kLongestHolderText = 200;

std::string Reason(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// The owner's user name, else the number.
std::string UserName(uid_t uid) {
  if (const passwd* entry = ::getpwuid(uid); entry != nullptr && entry->pw_name != nullptr) {
    return entry->pw_name;
  }
  return "uid " + std::to_string(uid);
}

// A lock file serves only its user, or the user whose state file it guards:
// another user's would let them keep the owner out with a made-up holder.
bool TrustedOwner(const struct stat& lock, const fs::path& stateFile) {
  if (lock.st_uid == ::geteuid()) return true;
  struct stat state {};
  return ::stat(stateFile.c_str(), &state) == 0 && state.st_uid == lock.st_uid;
}

int Unusable(int fd, std::string& detail, std::string why, StateFileLock::Outcome& outcome) {
  detail = std::move(why);
  outcome = StateFileLock::Outcome::Unusable;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Opened for writing the holder's name where the file lets us; the state
// file owner's lock file still serves read-only, as flock needs no more.
int OpenLockFile(const fs::path& lockFile, const fs::path& stateFile, std::string& detail,
                 StateFileLock::Outcome& outcome) {
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  const std::string name = lockFile.string();
  int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
  const int firstError = errno;
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    fd = ::open(lockFile.c_str(), O_RDONLY | kFlags);
    // No lock file to read either: the reason is the first one.
    if (fd < 0 && errno == ENOENT) errno = firstError;
  }
  if (fd < 0) {
    if (errno == ELOOP) return Unusable(fd, detail, name + " is a symbolic link", outcome);
    if (errno == EISDIR) return Unusable(fd, detail, name + " is a directory", outcome);
    detail = Reason("cannot open " + name);
    outcome = StateFileLock::Outcome::NoLock;
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    return Unusable(fd, detail, name + " is not a regular file", outcome);
  }
  // The holder's name is written into it: a file with another name too (a
  // hard link) may be someone's data, and is left alone.
  if (info.st_nlink != 1) {
    return Unusable(fd, detail, name + " has other names (hard links)", outcome);
  }
  if (!TrustedOwner(info, stateFile)) {
    return Unusable(fd, detail, name + " belongs to another user (" + UserName(info.st_uid) + ")",
                    outcome);
  }
  // Held for the whole run: never where a closed standard output or error
  // would send the calculator's answer.
  if (fd <= STDERR_FILENO) {
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    if (high < 0) {
      detail = Reason("cannot keep " + name + " open");
      outcome = StateFileLock::Outcome::NoLock;
    }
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
  return SiblingName(target, ".lock");
}

std::unique_ptr<StateFileLock> StateFileLock::Take(const fs::path& stateFile,
                                                   std::string_view holder,
                                                   std::chrono::milliseconds patience,
                                                   Outcome& outcome, std::string& detail) {
  outcome = Outcome::NoLock;
  const int fd = OpenLockFile(LockFileOf(stateFile), stateFile, detail, outcome);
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

bool StateFileLock::StillAt(const fs::path& stateFile) const {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd_, &held) == 0 && ::lstat(LockFileOf(stateFile).c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino && held.st_nlink == 1;
}

StateFileLock::~StateFileLock() {
  ::close(fd_);  // the kernel lets go of the lock
}

}  // namespace quillix
