/*
 * Reads the start of a file, replaces a file whole and renames one out of the way, reporting
 * failures as text for the caller. A replacement is written to a temporary file in the same
 * directory, flushed, closed and then renamed over the target, so the old content stays in place
 * until the new is complete. OpenFile owns the descriptors of the files read and written.
 */
#include "core/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillix {
namespace {

namespace fs = std::filesystem;

constexpr int kLastAsideNumber = 99;

// Reads errno, so it must run before another system call can change it.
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
  // Two copies would close the same descriptor number twice.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int get() const { return fd_; }
  // Closing can report a write that failed late, so it is checked.
  bool Close() {
    // The descriptor is given up before the close, so the destructor does not close it again even
    // when this close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// One write may take only part of the data: if 4 of 10 bytes go out, the next call starts at
// offset 4 with 6 left. An interrupted call is repeated, and an empty span succeeds without
// writing.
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

// A bare file name has an empty parent path, which could not be opened for syncing, so the current
// directory stands in.
fs::path DirectoryOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

}  // namespace

// A file longer than maxBytes is cut there without an error.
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
  // Checks the open descriptor, not the path, so the answer is about the very file that is read
  // below.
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
  // Trims the buffer to what was read: a 40-byte file with maxBytes 100 leaves 40 bytes.
  result.bytes.resize(done);
  result.outcome = ReadOutcome::Read;
  return result;
}

bool ReplaceFile(const fs::path& file, std::span<const std::uint8_t> bytes, std::string& error) {
  const fs::path directory = DirectoryOf(file);
  // Sharing the target's directory keeps the rename within one file system. mkostemp overwrites
  // the X's in this string, which then holds the real name.
  std::string temporary = (directory / (file.filename().string() + ".XXXXXX")).string();
  OpenFile out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) {
    error = SystemError("cannot create a file in its directory");
    return false;
  }
  // The chain stops at the first failure. Flushing must precede the rename, or a power cut could
  // leave the target's name on data that never reached the disk.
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
    // The message is taken before unlink, which could change errno.
    error = SystemError(failure);
    ::unlink(temporary.c_str());
    return false;
  }
  SyncDirectory(directory);
  return true;
}

// Appends to the full name and takes the first free one: x.dat becomes x.dat.bad, then
// x.dat.bad.2, up to x.dat.bad.99.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
  for (int number = 1; number <= kLastAsideNumber; ++number) {
    fs::path aside = file;
    aside += number == 1 ? ".bad" : ".bad." + std::to_string(number);
    std::error_code ec;
    // rename would silently replace an existing file. The link itself is tested, so a dangling
    // symbolic link also counts as taken.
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
