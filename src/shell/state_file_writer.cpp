/*
 * Saves a state file without writing over another writer's work. Write first checks the lock or
 * takes it again, then compares the file with known_, the mark left by NoteCurrent or by the last
 * write; when both hold, it replaces the file and marks it anew. Otherwise WriteConflict starts a
 * file beside it, and conflict_ sends each later Write there. NoteCurrent has to come before the
 * first Write, or a file that exists counts as another's. The public methods take the mutex lock_;
 * HoldLock and WriteConflict expect it held.
 */
#include "shell/state_file_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "base/durable_file.h"
#include "core/state_codec.h"
#include "shell/data_directory.h"

namespace quillix {
namespace {

namespace fs = std::filesystem;

constexpr int kLastConflictNumber = 99;

std::int64_t Nanoseconds(const timespec& t) {
  // Widened before the product, which a 32-bit time_t would overflow; 2 s and 5 ns give
  // 2000000005.
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The file as it is now (through a symbolic link, the file it leads to).
StateFileWriter::Mark MarkOf(const fs::path& file, std::span<const std::uint8_t> bytes) {
  StateFileWriter::Mark mark;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return mark;
  mark.exists = true;
  mark.device = info.st_dev;
  mark.inode = info.st_ino;
  mark.size = info.st_size;
  mark.modified = Nanoseconds(info.st_mtim);
  mark.changed = Nanoseconds(info.st_ctim);
  mark.bytes.assign(bytes.begin(), bytes.end());
  return mark;
}

bool SameFile(const StateFileWriter::Mark& a, const StateFileWriter::Mark& b) {
  return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

// Whether writing over the file loses nothing of another writer's: it is
// the one known, or gone, or (touched, copied back) holds the same bytes.
bool StillAsKnown(const fs::path& file, const StateFileWriter::Mark& known) {
  const StateFileWriter::Mark now = MarkOf(file, {});
  if (!now.exists) return true;
  if (SameFile(now, known)) return true;
  if (!known.exists) return false;
  // One byte more than known is asked for, so that a file that merely begins with the known bytes
  // differs: against 100 known bytes, a longer one gives 101.
  const FileStart start = ReadFileStart(file, known.bytes.size() + 1);
  return start.outcome == ReadOutcome::Read && start.bytes == known.bytes;
}

fs::path ConflictName(const fs::path& file, int number) {
  return SiblingName(file, number == 1 ? ".conflict" : ".conflict." + std::to_string(number));
}

}  // namespace

StateFileWriter::StateFileWriter(fs::path file, std::unique_ptr<StateFileLock> lock,
                                 std::string holder)
    : file_(std::move(file)), held_(std::move(lock)), holder_(std::move(holder)) {}

StateFileWriter::~StateFileWriter() = default;

void StateFileWriter::NoteCurrent() {
  const std::lock_guard<std::mutex> guard(lock_);
  const FileStart start = ReadFileStart(file_, kLargestStateFile + 1);
  known_ = MarkOf(file_, start.bytes);
  // A file that is missing or could not be read leaves an empty mark: Write may then create the
  // file, but takes one that exists for another's.
  if (start.outcome != ReadOutcome::Read) known_ = Mark{};
}

std::optional<fs::path> StateFileWriter::DivertedTo() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return conflict_;
}

bool StateFileWriter::HoldLock(std::string& why) {
  if (!held_ || held_->StillAt(file_)) return true;
  // A folder removed with the lock in it is made again: the work in this
  // process may be the only copy left.
  std::error_code ec;
  const fs::path folder = LockFileOf(file_).parent_path();
  if (!folder.empty() && !fs::exists(folder, ec)) {
    std::string ignored;
    EnsureDirectory(folder, ignored);
  }
  StateFileLock::Outcome outcome = StateFileLock::Outcome::NoLock;
  std::string detail;
  // A single try without waiting, so that a save is not held up. held_ keeps the old lock unless
  // the new one is taken.
  std::unique_ptr<StateFileLock> again =
      StateFileLock::Take(file_, holder_, std::chrono::milliseconds(0), outcome, detail);
  if (!again) {
    why = outcome == StateFileLock::Outcome::Held
              ? "its lock was removed, and " + detail + " holds a new one"
              : "its lock was removed and cannot be taken again: " + detail;
    return false;
  }
  held_ = std::move(again);
  return true;
}

bool StateFileWriter::Write(std::span<const std::uint8_t> bytes, std::string& error,
                            std::string& notice) {
  const std::lock_guard<std::mutex> guard(lock_);
  error.clear();
  notice.clear();
  if (!conflict_) {
    std::string why;
    bool ours = HoldLock(why);
    // Checked after the lock, so that writers who respect it cannot change the file between this
    // check and the replacement.
    if (ours && !StillAsKnown(file_, known_)) {
      ours = false;
      why = "another calculator, or a copy, changed it after this one had written or read it";
    }
    if (ours) {
      if (!ReplaceFile(file_, bytes, error)) return false;
      // With the old mark, the next Write would find neither the known identity nor the known
      // bytes, and would divert from this process's own file.
      known_ = MarkOf(file_, bytes);
      return true;
    }
    // When this fails, conflict_ is still empty, so the next Write checks the state file again.
    if (!WriteConflict(bytes, error)) {
      error = "the state file " + file_.string() + " is not this calculator's any more (" + why +
              "), and its work could not be kept beside it: " + error;
      return false;
    }
    notice = "the state file " + file_.string() + " is not this calculator's any more (" + why +
             "); it is left as the other left it, and this calculator's work is kept in " +
             conflict_->string() + ", where it goes on being saved";
    return true;
  }
  return WriteConflict(bytes, error);
}

bool StateFileWriter::WriteConflict(std::span<const std::uint8_t> bytes, std::string& error) {
  // When someone else has changed our conflict file, the search below finds a free name and
  // conflict_ moves there.
  if (conflict_ && StillAsKnown(*conflict_, conflictKnown_)) {
    if (!ReplaceFile(*conflict_, bytes, error)) return false;
    conflictKnown_ = MarkOf(*conflict_, bytes);
    return true;
  }
  // A conflict file of another writer, or of an earlier one, stays as it is.
  std::error_code ec;
  fs::path target = fs::weakly_canonical(file_, ec);
  if (ec) target = file_;
  for (int number = 1; number <= kLastConflictNumber; ++number) {
    const fs::path name = ConflictName(target, number);
    bool existed = false;
    if (WriteNewFile(name, bytes, existed, error)) {
      conflict_ = name;
      conflictKnown_ = MarkOf(name, bytes);
      return true;
    }
    // Only a taken name leads on to the next number; another failure ends the search.
    if (!existed) return false;
  }
  error = "every name from .conflict to .conflict.99 beside it is taken";
  return false;
}

}  // namespace quillix
