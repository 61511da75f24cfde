#pragma once

// Batch mode's way to a state file: the exit statuses the command line
// shares, and the claim on the file (a path a state file can have, and its
// lock) made before anything reads or writes it.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string_view>

#include "shell/exit_status.h"
#include "shell/state_file_lock.h"

namespace quillix {

// One writer per state file: `file` must be one a state file can be (a
// regular file or missing), and its lock is waited for at most
// `lockTimeoutSeconds`; `holder` names this run to whoever finds it held.
// 0 with the lock in `lock`, or the exit status with the reason said on
// `err`; nothing is created for a refused path.
int ClaimStateFile(const std::filesystem::path& file, double lockTimeoutSeconds,
                   std::string_view holder, std::unique_ptr<StateFileLock>& lock,
                   std::ostream& err);

}  // namespace quillix
