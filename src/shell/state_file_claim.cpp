#include "shell/state_file_claim.h"

#include "base/durable_file.h"

namespace quillix {

StateFileClaim ClaimStateFile(const std::filesystem::path& file, std::string_view holder,
                              std::chrono::milliseconds patience) {
  StateFileClaim claim;
  const std::string name = file.string();
  if (std::string problem; !CanReplace(file, problem)) {
    claim.outcome = ClaimOutcome::NotAFile;
    claim.message = name + " cannot serve as the state file (" + problem + ")";
    return claim;
  }
  StateFileLock::Outcome outcome = StateFileLock::Outcome::NoLock;
  std::string detail;
  claim.lock = StateFileLock::Take(file, holder, patience, outcome, detail);
  switch (outcome) {
    case StateFileLock::Outcome::Taken:
      break;
    case StateFileLock::Outcome::Held:
      claim.outcome = ClaimOutcome::InUse;
      claim.message = "the state file " + name + " is in use by " + detail;
      break;
    case StateFileLock::Outcome::Unusable:
      // Going on unlocked would let two writers lose each other's work:
      // refused as a held lock is, until the user clears the name.
      claim.outcome = ClaimOutcome::LockUnusable;
      claim.message = "the state file " + name + " cannot be locked: " + detail +
                      "; remove it if no calculator runs, or name another state file";
      break;
    case StateFileLock::Outcome::NoLock:
      // No lock file can be made where no state file can be written either:
      // the run goes on, and its save will say why it failed.
      claim.message = "the state file " + name + " cannot be locked (" + detail +
                      "); another calculator could write it at the same time";
      break;
  }
  return claim;
}

}  // namespace quillix
