/*
 * Checks that a path can serve as a state file and then waits for its lock, giving 0 when the
 * caller may go on.
 */
#include "shell/batch/state_file_claim.h"

#include <chrono>
#include <cmath>
#include <ostream>
#include <string>

#include "base/durable_file.h"

namespace quillix {

int ClaimStateFile(const std::filesystem::path& file, double lockTimeoutSeconds,
                   std::string_view holder, std::unique_ptr<StateFileLock>& lock,
                   std::ostream& err) {
  if (std::string problem; !CanReplace(file, problem)) {
    err << "quillix: " << file.string() << " cannot serve as the state file (" << problem
        << "); it is left as it is and nothing is run\n";
    return kExitUsage;
  }
  StateFileLock::Outcome outcome = StateFileLock::Outcome::NoLock;
  std::string detail;
  // Fractions of a second count, rounded to the nearest millisecond: 0.25 waits up to 250 ms.
  const auto patience = std::chrono::milliseconds(std::llround(lockTimeoutSeconds * 1000));
  lock = StateFileLock::Take(file, holder, patience, outcome, detail);
  if (outcome == StateFileLock::Outcome::Held) {
    err << "quillix: the state file " << file.string() << " is in use by " << detail << "; waited "
        << lockTimeoutSeconds << " s (--lock-timeout), nothing is run or changed\n";
    return kExitStateFileInUse;
  }
  // Only a lock held by another ends the claim. Where no lock can be had, a warning is written and
  // the run goes on without one.
  if (outcome == StateFileLock::Outcome::NoLock) {
    err << "quillix: the state file " << file.string() << " cannot be locked (" << detail
        << "); another calculator could write it at the same time\n";
  }
  return 0;
}

}  // namespace quillix
