/*
 * Reports trouble with the state file on a stream the caller picks, and breaks text into short
 * lines for message boxes. The functions keep nothing between calls, and the reports only describe
 * what the caller has already done or tried; they touch no file.
 */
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
  // A start that left its writes to the end has no write to report.
  if (report.fileInUse && !report.saved && !report.saveError.empty()) {
    err << "quillix: cannot write the state file " << file << " (" << report.saveError << ")\n";
  }
}

void ReportExitSaveFailure(const std::string& file, const std::string& error, std::ostream& err) {
  err << "quillix: cannot write the state file " << file << " (" << error
      << "); any previous file is left as it was\n";
}

}  // namespace quillix

namespace quillix {

// Takes one blank-separated word at a time and keeps the length of the line being built. `columns`
// must be at least 1, because the cutting loop removes that many characters per pass.
std::string WrapLines(std::string_view text, std::size_t columns) {
  std::string out;
  std::size_t lineLength = 0;
  auto newLine = [&] {
    out += '\n';
    lineLength = 0;
  };
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    // The 1 counts the joining blank: with 10 columns, a line of 5 takes a word of 4 but not one
    // of 5.
    if (lineLength > 0 && lineLength + 1 + word.size() > columns) newLine();
    // Ten characters at 4 columns become pieces of 4, 4 and 2; the last piece stays open for the
    // next word.
    while (word.size() > columns) {
      if (lineLength > 0) newLine();
      out += word.substr(0, columns);
      word.remove_prefix(columns);
      newLine();
    }
    if (lineLength > 0) {
      out += ' ';
      ++lineLength;
    }
    out += word;
    lineLength += word.size();
  }
  return out;
}

}  // namespace quillix
