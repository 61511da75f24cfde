#include "shell/batch/program_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/program_memory.h"
#include "core/statefile.h"
#include "keys/program_listing.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/state_file_claim.h"
#include "shell/data_directory.h"
#include "shell/state_file_messages.h"

namespace quillix {
namespace {

// Far more than 999 listed lines with their comments need: a device or a
// wrong file is not read without end.
constexpr std::size_t kLargestListing = 1 << 20;

// The state file the option works on: --state's, else the window's.
std::optional<std::filesystem::path> StateFileFor(const CommandLine& o, std::ostream& err) {
  if (o.state) return std::filesystem::path(*o.state);
  std::string error;
  std::optional<std::filesystem::path> file = StateFilePath(error);
  if (!file) err << "quillix: " << error << "; name the state file with --state FILE\n";
  return file;
}

bool ReadAll(int fd, std::string& text, std::string& error) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (got == 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > kLargestListing) {
      error = "it is larger than any listing (" + std::to_string(kLargestListing) + " bytes)";
      return false;
    }
  }
}

// The listing in the file `name`, or on standard input for "-".
std::optional<std::string> ReadListingText(const std::string& name, std::string& error) {
  const bool standardInput = name == "-";
  const int fd =
      standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  const bool read = ReadAll(fd, text, error);
  if (!standardInput) ::close(fd);
  if (!read) return std::nullopt;
  return text;
}

}  // namespace

int ListProgram(const CommandLine& o, std::ostream& out, std::ostream& err) {
  const std::optional<std::filesystem::path> file = StateFileFor(o, err);
  if (!file) return kExitUsage;
  // Only read: the state file is always replaced whole, so no lock is
  // needed, and a window that holds one does not keep the listing waiting.
  std::error_code missing;
  if (!std::filesystem::exists(*file, missing) && !missing) {
    err << "quillix: there is no state file " << file->string() << "; nothing is listed\n";
    return kExitUsage;
  }
  BatchSession batch(*o.screen);
  const StartUpReport report = batch.SessionOf().Start(*file, std::nullopt, StartWrites::AtTheEnd);
  if (report.load.outcome == LoadOutcome::Refused || report.load.outcome == LoadOutcome::Unusable) {
    err << "quillix: the state file " << file->string() << " cannot be used ("
        << report.load.problem << "); nothing is listed and the file is left as it is\n";
    return kExitUsage;
  }
  out << ProgramListing(batch.Machine());
  if (out.flush()) return kExitOk;
  err << "quillix: cannot write the listing to standard output (" << std::strerror(errno) << ")\n";
  return kExitOutputFailed;
}

int LoadProgram(const CommandLine& o, std::ostream& err) {
  const std::string& name = *o.loadProgram;
  const std::string shown = name == "-" ? "standard input" : name;
  std::string error;
  const std::optional<std::string> text = ReadListingText(name, error);
  if (!text) {
    err << "quillix: --load-program " << shown << " cannot be read (" << error
        << "); the state file is left as it was\n";
    return kExitUsage;
  }
  std::vector<std::int32_t> steps;
  ListingProblem problem;
  if (!ReadListing(*text, kMaxSteps, steps, problem)) {
    err << "quillix: --load-program " << shown << ": " << DescribeListingProblem(problem)
        << "; the state file is left as it was\n";
    return kExitUsage;
  }
  const std::optional<std::filesystem::path> file = StateFileFor(o, err);
  if (!file) return kExitUsage;
  std::unique_ptr<StateFileLock> lock;
  if (const int refused =
          ClaimStateFile(*file, o.lockTimeoutSeconds, "quillix --load-program", lock, err)) {
    return refused;
  }
  BatchSession batch(*o.screen);
  Session& session = batch.SessionOf();
  session.HoldStateFileLock(std::move(lock), "quillix --load-program");
  StartUpReport report = session.Start(*file, std::nullopt, StartWrites::AtTheEnd);
  if (report.load.outcome == LoadOutcome::Refused) {
    ReportStartUp(report, file->string(), err);
    return kExitUsage;
  }
  {
    const auto machine = session.Lock();
    ReplaceProgram(batch.Machine(), steps);
  }
  session.KeepUnusableAside(report);
  ReportStartUp(report, file->string(), err);
  std::string saveError;
  const bool saved = session.HasStateFile() && session.Save(saveError);
  if (!saved && session.HasStateFile()) ReportExitSaveFailure(file->string(), saveError, err);
  if (const std::optional<std::string> notice = session.TakeStateFileNotice()) {
    err << "quillix: " << *notice << "\n";
  }
  return saved && !session.DivertedTo() ? kExitOk : kExitStateNotWritten;
}

}  // namespace quillix
