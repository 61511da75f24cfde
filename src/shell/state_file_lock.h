#pragma once

// One writer per state file: an advisory lock (flock) on a lock file beside
// the state file, taken by the window and by batch mode alike, whatever
// their environment. The kernel drops it when its holder dies, so a killed
// calculator leaves no stale lock. The lock file is never removed: removing
// it would let two writers lock two different files of the same name.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace quillix {

// The lock file of a state file: beside the file the state is written to
// (the target of a symbolic link), named FILE.lock (cut short with a hash of
// the name where FILE.lock would be too long a name).
std::filesystem::path LockFileOf(const std::filesystem::path& stateFile);

class StateFileLock {
 public:
  enum class Outcome {
    Taken,  // this process is the state file's one writer
    Held,   // another process holds it; `detail` names that holder
    // Something stands at the lock's name that cannot serve as a lock
    // (a directory, FIFO, symbolic link, a file with other names, one of
    // another user): refused as a held lock is, `detail` says why.
    Unusable,
    // No lock file can be made here at all (a read-only or unwritable
    // folder, where no state file can be written either).
    NoLock,
  };

  // Takes the lock, trying again until `patience` has passed. `holder`
  // describes this process to whoever finds the lock taken ("the window").
  // A guard while the lock is held; nothing otherwise.
  static std::unique_ptr<StateFileLock> Take(const std::filesystem::path& stateFile,
                                             std::string_view holder,
                                             std::chrono::milliseconds patience, Outcome& outcome,
                                             std::string& detail);
  ~StateFileLock();
  // Whether the file this lock holds still is the one at the lock's name:
  // a lock file removed or replaced no longer keeps other writers out.
  bool StillAt(const std::filesystem::path& stateFile) const;
  StateFileLock(const StateFileLock&) = delete;
  StateFileLock& operator=(const StateFileLock&) = delete;

 private:
  explicit StateFileLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace quillix
