#pragma once

// What the shells say about the state file, on stderr and in message boxes.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "core/statefile.h"

namespace quillix {

// What the user must hear about the state file at the start: a file that could
// not be used and where it was kept, or a write that failed. Nothing when all
// went well.
void ReportStartUp(const StartUpReport& report, const std::string& file, std::ostream& err);
// The exit write failed; the previous file is untouched.
void ReportExitSaveFailure(const std::string& file, const std::string& error, std::ostream& err);
// The text broken at blanks into lines of at most `columns` characters (a
// longer word, such as a path, is cut), for a message box that does not
// wrap its text itself.
std::string WrapLines(std::string_view text, std::size_t columns);

}  // namespace quillix
