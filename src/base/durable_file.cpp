#include "base/durable_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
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
// FILE is cut short where the whole would pass the longest name a directory
// takes, so that a file with a long name can still be saved.
constexpr std::string_view kTemporarySuffix = ".saving";
constexpr std::size_t kTemporaryRandomLength = 6;
constexpr std::size_t kLongestName = NAME_MAX;
constexpr std::size_t kLongestTemporaryStem =
    kLongestName - 1 - kTemporaryRandomLength - kTemporarySuffix.size();
constexpr int kTemporaryAttempts = 3;
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kReadWriteForAll = 0666;
constexpr mode_t kUsualUmask = 022;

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

std::string TemporaryStem(const fs::path& file) {
  return file.filename().string().substr(0, kLongestTemporaryStem);
}

// A new temporary beside the file, locked for as long as a descriptor of it
// is open: the lock tells the clean-up of another save that it is in use.
int CreateTemporary(const fs::path& file, std::string& name) {
  const std::string pattern = (DirectoryOf(file) / (TemporaryStem(file) + ".XXXXXX")).string() +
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
  const std::string stem = TemporaryStem(file);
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

// The umask, read without changing it: another thread may be creating a file.
mode_t CurrentUmask() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return kUsualUmask;
  char line[256];
  unsigned mask = kUsualUmask;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
  }
  std::fclose(status);
  return static_cast<mode_t>(mask);
}

// The temporary takes over what the file it replaces had; one that did not
// exist gets what its kind of file should.
bool TakeOverAccess(int fd, const std::optional<struct stat>& old, NewFileAccess access,
                    std::string& error) {
  if (!old) {
    if (access == NewFileAccess::OwnerOnly) return true;  // as created
    if (::fchmod(fd, kReadWriteForAll & ~CurrentUmask()) != 0) {
      error = SystemError("cannot set its permissions");
      return false;
    }
    return true;
  }
  if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
      ::fchown(fd, old->st_uid, old->st_gid) != 0 && old->st_uid != ::geteuid()) {
    // Saved as ours, it would lock its owner out of it.
    error = "it belongs to another user";
    return false;
  }
  // After the owner: a change of owner may drop the set-id bits.
  if (::fchmod(fd, old->st_mode & kPermissionBits) != 0) {
    error = SystemError("cannot give it the permissions it had");
    return false;
  }
  return true;
}

// The file's status, or nothing when it does not exist.
std::optional<struct stat> StatusOf(const fs::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
  return info;
}

bool CanReplaceTarget(const fs::path& file, std::string& error) {
  const std::optional<struct stat> info = StatusOf(file);
  if (!info || S_ISREG(info->st_mode)) return true;
  error = S_ISDIR(info->st_mode) ? "it is a directory" : "it is not a regular file";
  return false;
}

}  // namespace

bool CanReplace(const fs::path& file, std::string& error) {
  return CanReplaceTarget(LinkTarget(file), error);
}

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

bool ReplaceFileWith(const fs::path& link, const ContentWriter& write, NewFileAccess access,
                     std::string& error) {
  const fs::path file = LinkTarget(link);
  if (!CanReplaceTarget(file, error)) return false;
  const std::optional<struct stat> old = StatusOf(file);
  const fs::path directory = DirectoryOf(file);
  std::string temporary;
  OpenFile out(CreateTemporary(file, temporary));
  if (out.get() < 0) {
    error = SystemError("cannot create a file in its directory");
    return false;
  }
  // A second descriptor keeps the lock from the checked close to the rename.
  const OpenFile lock(::dup(out.get()));
  std::string failure;
  const auto fail = [&](const char* what) {
    failure = SystemError(what);
    return false;
  };
  const bool done =
      TakeOverAccess(out.get(), old, access, failure) && write(out.get(), failure) &&
      (::fsync(out.get()) == 0 || fail("cannot flush it to disk")) &&
      (out.Close() || fail("cannot close it")) &&
      (::rename(temporary.c_str(), file.c_str()) == 0 || fail("cannot put it in place"));
  if (!done) {
    error = failure;
    ::unlink(temporary.c_str());  // ours alone: the file named is left as it was
    return false;
  }
  SyncDirectory(directory);
  RemoveStaleTemporaries(file);
  return true;
}

bool ReplaceFile(const fs::path& file, std::span<const std::uint8_t> bytes, std::string& error) {
  return ReplaceFileWith(
      file,
      [bytes](int fd, std::string& failure) {
        if (WriteAll(fd, bytes)) return true;
        failure = SystemError("cannot write it");
        return false;
      },
      NewFileAccess::OwnerOnly, error);
}

fs::path SiblingName(const fs::path& file, std::string_view suffix) {
  const std::string name = file.filename().string();
  fs::path sibling = file;
  if (name.size() + suffix.size() <= kLongestName) return sibling += std::string(suffix);
  // FNV-1a: stable across runs and builds, which std::hash need not be.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char c : name) hash = (hash ^ c) * 1099511628211ULL;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  const std::size_t kept = kLongestName - suffix.size() - 1 - 16;
  return DirectoryOf(file) / (name.substr(0, kept) + "." + hex + std::string(suffix));
}

bool WriteNewFile(const fs::path& file, std::span<const std::uint8_t> bytes, bool& existed,
                  std::string& error) {
  existed = false;
  std::string temporary;
  OpenFile out(CreateTemporary(file, temporary));
  if (out.get() < 0) {
    error = SystemError("cannot create a file in its directory");
    return false;
  }
  const OpenFile lock(::dup(out.get()));
  bool done = (WriteAll(out.get(), bytes) || (error = SystemError("cannot write it"), false)) &&
              (::fsync(out.get()) == 0 || (error = SystemError("cannot flush it"), false)) &&
              (out.Close() || (error = SystemError("cannot close it"), false));
  // A hard link takes the name only while it is free; the temporary goes.
  if (done && ::link(temporary.c_str(), file.c_str()) != 0) {
    existed = errno == EEXIST;
    error = existed ? "the name is taken" : SystemError("cannot put it in place");
    done = false;
  }
  ::unlink(temporary.c_str());
  if (done) SyncDirectory(DirectoryOf(file));
  return done;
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
