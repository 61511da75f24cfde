#include "shell/state_file_messages.h"

#include <ostream>

namespace quillix {

void ReportStartUp(const StartUpReport& report, const std::string& file, std::ostream& err) {
  if (report.load.outcome == LoadOutcome::Refused) {
    err << "quillix: " << file << " cannot serve as the state file (" << report.load.problem
        << "); it is left as it is and nothing is written\n";
  }
  if (report.load.outcome == LoadOutcome::Unusable) {
    err << "quillix: the state file " << file << " cannot be used (" << report.load.problem
        << "); ";
    if (report.keptAside) {
      err << "it is kept as " << report.keptAside->string()
          << " and the calculator starts from its defaults\n";
    } else {
      err << "it could not be kept aside (" << report.keepAsideError
          << "), so it is left as it is and nothing is written\n";
    }
  }
  if (report.fileInUse && !report.saved) {
    err << "quillix: cannot write the state file " << file << " (" << report.saveError << ")\n";
  }
}

void ReportExitSaveFailure(const std::string& file, const std::string& error, std::ostream& err) {
  err << "quillix: cannot write the state file " << file << " (" << error
      << "); any previous file is left as it was\n";
}

}  // namespace quillix
