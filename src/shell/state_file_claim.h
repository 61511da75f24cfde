#pragma once

// The claim every writer makes on a state file before it reads or writes it:
// a path a state file can have, and its lock. One policy for the window and
// batch mode; each shell only says the outcome its own way.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "shell/state_file_lock.h"

namespace quillix {

enum class ClaimOutcome {
  Claimed,       // this process may write the file (`lock` held, or `message` warns why not)
  NotAFile,      // the path cannot be a state file; nothing is created
  InUse,         // another calculator holds the lock
  LockUnusable,  // the lock's name holds something that cannot be trusted as a lock
};

struct StateFileClaim {
  ClaimOutcome outcome = ClaimOutcome::Claimed;
  // What the user is told, without the program's name; empty when all went
  // well. A refusal's shell adds what it does instead.
  std::string message;
  std::unique_ptr<StateFileLock> lock;
};

// Waits at most `patience` for a held lock; `holder` names this process to
// whoever finds the lock taken.
StateFileClaim ClaimStateFile(const std::filesystem::path& file, std::string_view holder,
                              std::chrono::milliseconds patience);

}  // namespace quillix
