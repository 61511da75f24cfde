/*
 * Claims a state file for a batch run and puts the outcome in command-line terms. The waiting and
 * locking are done by the overload of the same name that takes milliseconds; this one converts the
 * time, hands the lock on and turns the outcome into a line on `err` and an exit status.
 */
#include "shell/batch/state_file_claim.h"

#include <chrono>
#include <cmath>
#include <ostream>
#include <string>

#include "shell/state_file_claim.h"

namespace quillix {

int ClaimStateFile(const std::filesystem::path& file, double lockTimeoutSeconds,
                   std::string_view holder, std::unique_ptr<StateFileLock>& lock,
                   std::ostream& err) {
  // Fractions of a second count: 0.25 becomes 250 ms, while 0.0004 rounds to no wait.
  const auto patience = std::chrono::milliseconds(std::llround(lockTimeoutSeconds * 1000));
  StateFileClaim claim = ClaimStateFile(file, holder, patience);
  // Moved before the outcome is looked at, so whatever `lock` held before is replaced on a refusal
  // too.
  lock = std::move(claim.lock);
  switch (claim.outcome) {
    case ClaimOutcome::NotAFile:
      err << "quillix: " << claim.message << "; it is left as it is and nothing is run\n";
      return kExitUsage;
    case ClaimOutcome::InUse:
      err << "quillix: " << claim.message << "; waited " << lockTimeoutSeconds
          << " s (--lock-timeout), nothing is run or changed\n";
      return kExitStateFileInUse;
    case ClaimOutcome::LockUnusable:
      err << "quillix: " << claim.message << "; nothing is run or changed\n";
      return kExitStateFileInUse;
    case ClaimOutcome::Claimed:
      // A successful claim may still have something to say; the status stays 0.
      if (!claim.message.empty()) err << "quillix: " << claim.message << "\n";
      return 0;
  }
  return 0;
}

}  // namespace quillix
