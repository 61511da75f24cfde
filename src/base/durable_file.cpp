#include "base/durable_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace quillix {
namespace {

namespace fs = std::filesystem;

constexpr int kLastAsideNumber = 99;
constexpr int kMostLinksFollowed = 40;
// A temporary is FILE.XXXXXX.saving, the X's six letters or digits: a name
// that says whose it is, so that a later save can clean up after one killed.
constexpr std::string_view kTemporarySuffix = ".saving";
constexpr std::size_t kTemporaryRandomLength = 6;
constexpr int kTemporaryAttempts = 3;

std::string SystemError(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// A descriptor closed on every path out of a function.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int get() const { return fd_; }
  // Closing can report a write that failed late, so it is checked.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself survive a power cut. Some file systems cannot sync
// a directory; the file is complete either way.
void SyncDirectory(const fs::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

fs::path DirectoryOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The file at the end of a chain of symbolic links, so that a save updates
// what the link leads to and leaves the link a link.
fs::path LinkTarget(const fs::path& file) {
  fs::path current = file;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) return current;
    const fs::path target = fs::read_symlink(current, ec);
    if (ec) return current;
    current = target.is_absolute() ? target : DirectoryOf(current) / target;
  }
  return current;
}

// A new temporary beside the file, locked for as long as a descriptor of it
// is open: the lock tells the clean-up of another save that it is in use.
int CreateTemporary(const fs::path& file, std::string& name) {
  const std::string pattern =
      (DirectoryOf(file) / (file.filename().string() + ".XXXXXX")).string() +
      std::string(kTemporarySuffix);
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = pattern;
    const int fd = ::mkostemps(name.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC);
    if (fd < 0) return -1;
    // Where locks are not supported no clean-up can lock it either.
    ::flock(fd, LOCK_EX);
    // A clean-up may have taken the name between its creation and the lock.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

bool IsTemporaryOf(std::string_view name, std::string_view stem) {
  if (name.size() != stem.size() + 1 + kTemporaryRandomLength + kTemporarySuffix.size() ||
      !name.starts_with(stem) || name[stem.size()] != '.' || !name.ends_with(kTemporarySuffix)) {
    return false;
  }
  const std::string_view random = name.substr(stem.size() + 1, kTemporaryRandomLength);
  return std::all_of(random.begin(), random.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Removes the temporaries that saves killed midway left beside the file. One
// still locked belongs to a save in progress and stays.
void RemoveStaleTemporaries(const fs::path& file) {
  const std::string stem = file.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(DirectoryOf(file), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path candidate = it->path();
    if (!IsTemporaryOf(candidate.filename().string(), stem)) continue;
    OpenFile stale(::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (stale.get() < 0 || ::fstat(stale.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    if (::flock(stale.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(candidate.c_str());
  }
}

}  // namespace

FileStart ReadFileStart(const fs::path& file, std::size_t maxBytes) {
  FileStart result;
  // Non-blocking, so that a FIFO in the file's place cannot hang the start.
  OpenFile in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) {
    result.outcome = errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Unreadable;
    result.error = SystemError("cannot open it");
    return result;
  }
  struct stat info {};
  if (::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    result.outcome = ReadOutcome::Unreadable;
    result.error = "it is not a regular file";
    return result;
  }
  result.bytes.resize(maxBytes);
  std::size_t done = 0;
  while (done < maxBytes) {
    const ssize_t n = ::read(in.get(), result.bytes.data() + done, maxBytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.outcome = ReadOutcome::Unreadable;
      result.error = SystemError("cannot read it");
      result.bytes.clear();
      return result;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  result.bytes.resize(done);
  result.outcome = ReadOutcome::Read;
  return result;
}

bool ReplaceFile(const fs::path& link, std::span<const std::uint8_t> bytes, std::string& error) {
  const fs::path file = LinkTarget(link);
  const fs::path directory = DirectoryOf(file);
  std::string temporary;
  OpenFile out(CreateTemporary(file, temporary));
  if (out.get() < 0) {
    error = SystemError("cannot create a file in its directory");
    return false;
  }
  // A second descriptor keeps the lock from the checked close to the rename.
  const OpenFile lock(::dup(out.get()));
  const char* failure = nullptr;
  if (!WriteAll(out.get(), bytes)) {
    failure = "cannot write it";
  } else if (::fsync(out.get()) != 0) {
    failure = "cannot flush it to disk";
  } else if (!out.Close()) {
    failure = "cannot close it";
  } else if (::rename(temporary.c_str(), file.c_str()) != 0) {
    failure = "cannot put it in place";
  }
  if (failure != nullptr) {
    error = SystemError(failure);
    ::unlink(temporary.c_str());
    return false;
  }
  SyncDirectory(directory);
  RemoveStaleTemporaries(file);
  return true;
}

std::optional<fs::path> MoveAside(const fs::path& link, std::string& error) {
  const fs::path file = LinkTarget(link);
  for (int number = 1; number <= kLastAsideNumber; ++number) {
    fs::path aside = file;
    aside += number == 1 ? ".bad" : ".bad." + std::to_string(number);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(aside, ec))) continue;
    if (::rename(file.c_str(), aside.c_str()) != 0) {
      error = SystemError("cannot rename it");
      return std::nullopt;
    }
    return aside;
  }
  error = "every name from .bad to .bad.99 beside it is taken";
  return std::nullopt;
}

}  // namespace quillix
