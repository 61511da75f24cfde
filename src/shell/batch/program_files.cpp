#include "shell/batch/program_files.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/program_memory.h"
#include "core/statefile.h"
#include "keys/program_link.h"
#include "keys/program_listing.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/state_file_claim.h"
#include "shell/data_directory.h"
#include "shell/state_file_messages.h"

namespace quillix {
namespace {

// The state file the option works on: --state's, else the window's.
std::optional<std::filesystem::path> StateFileFor(const CommandLine& o, std::ostream& err) {
  // A path given with --state is taken as it stands. StateFilePath, in contrast, creates the data
  // directory when it is missing.
  if (o.state) return std::filesystem::path(*o.state);
  std::string error;
  std::optional<std::filesystem::path> file = StateFilePath(error);
  if (!file) err << "quillix: " << error << "; name the state file with --state FILE\n";
  return file;
}

using Clock = std::chrono::steady_clock;

// When reading a listing gives up, and how that is said.
struct ReadDeadline {
  Clock::time_point when;
  double seconds = 0;
};

ReadDeadline DeadlineAfter(double seconds) {
  return {Clock::now() +
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)),
          seconds};
}

std::string SecondsText(double seconds) {
  std::ostringstream text;
  text << seconds;
  return text.str();
}

// Waits until `fd` has something to read (or its writer has gone) by the
// deadline: a FIFO no one writes to, or a terminal no one types at, is not
// waited for without end.
bool ReadableBy(int fd, const ReadDeadline& deadline, std::string& error) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline.when - Clock::now());
    const auto wait = std::clamp<std::int64_t>(left.count(), 0, std::numeric_limits<int>::max());
    pollfd ready{fd, POLLIN, 0};
    const int got = ::poll(&ready, 1, static_cast<int>(wait));
    if (got > 0) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 && Clock::now() < deadline.when) continue;  // a wait longer than poll takes
    error = got < 0 ? std::string(std::strerror(errno))
                    : "nothing came to read within " + SecondsText(deadline.seconds) +
                          " s, the --timeout";
    return false;
  }
}

bool ReadAll(int fd, const ReadDeadline& deadline, std::string& text, std::string& error) {
  char buffer[65536];
  for (;;) {
    if (!ReadableBy(fd, deadline, error)) return false;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (got == 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > kLargestListingBytes) {
      error = "it is larger than any listing (" + std::to_string(kLargestListingBytes) + " bytes)";
      return false;
    }
  }
}

// The listing in the file `name`, or on standard input for "-", read by the
// deadline. The file is opened without waiting for a writer (a FIFO's open
// would wait for one); standard input is the caller's and keeps its mode.
std::optional<std::string> ReadListingText(const std::string& name, const ReadDeadline& deadline,
                                           std::string& error) {
  const bool standardInput = name == "-";
  const int fd = standardInput ? STDIN_FILENO
                               : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  const bool read = ReadAll(fd, deadline, text, error);
  if (!standardInput) ::close(fd);
  if (!read) return std::nullopt;
  return text;
}

// The listing --load-program names: the one a program link carries (a
// program shared from the page), else the file's.
std::optional<std::string> ReadListingOrLink(const std::string& name, const ReadDeadline& deadline,
                                             std::string& error) {
  if (IsProgramLink(name)) return ListingOfProgramLink(name, error);
  return ReadListingText(name, deadline, error);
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
  const std::optional<std::string> text =
      ReadListingOrLink(name, DeadlineAfter(o.timeoutSeconds), error);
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
