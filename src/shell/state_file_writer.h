#pragma once

// Every write of a state file after the start, checked first: the lock this
// process took must still be the file at the lock's name, and the state file
// the one this process last wrote (or found at its start). A user who
// removes a "stale" lock, a folder removed and made again, a backup copied
// over the file: when either check fails the lock is taken again, and what
// another writer kept is never written over. This process's work goes beside
// it, as FILE.conflict, and the user is told.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/state_file_lock.h"

namespace quillix {

class StateFileWriter {
 public:
  // `lock` may be none (no lock file could be made there): then only the
  // file itself is checked. `holder` names this process in a lock taken again.
  StateFileWriter(std::filesystem::path file, std::unique_ptr<StateFileLock> lock,
                  std::string holder);
  ~StateFileWriter();
  StateFileWriter(const StateFileWriter&) = delete;
  StateFileWriter& operator=(const StateFileWriter&) = delete;

  // The file at the path, as it is now, is the one this process knows:
  // called once it has been read or written with the lock held.
  void NoteCurrent();
  // Writes the bytes whole to the state file while it is this process's,
  // otherwise to this process's conflict file. False with the reason when
  // nothing could be written; `notice` is set (once) when the work first
  // goes to the conflict file, saying where and why.
  bool Write(std::span<const std::uint8_t> bytes, std::string& error, std::string& notice);
  // Where the work is kept since another writer took the state file.
  std::optional<std::filesystem::path> DivertedTo() const;

  // What is known of a file: its identity and the bytes it held.
  struct Mark {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;   // nanoseconds: a copy that keeps the time still changes this
    std::vector<std::uint8_t> bytes;
  };

 private:
  // Still holding the lock, or holding it again; false with the reason.
  bool HoldLock(std::string& why);
  bool WriteConflict(std::span<const std::uint8_t> bytes, std::string& error);

  mutable std::mutex lock_;
  std::filesystem::path file_;
  std::unique_ptr<StateFileLock> held_;
  std::string holder_;
  Mark known_;
  std::optional<std::filesystem::path> conflict_;
  Mark conflictKnown_;
};

}  // namespace quillix
