#pragma once

#include <iosfwd>
#include <string>

#include "core/statefile.h"

namespace quillix {

// What the user must hear about the state file at the start: a file that could
// not be used and where it was kept, or a write that failed. Nothing when all
// went well.
void ReportStartUp(const StartUpReport& report, const std::string& file, std::ostream& err);
// The exit write failed; the previous file is untouched.
void ReportExitSaveFailure(const std::string& file, const std::string& error, std::ostream& err);

}  // namespace quillix
