/*
 * Finds the user guide and hands it to the desktop's opener as a file URL, without waiting for the
 * opener to finish. OpenGuide runs the chain: FindGuide resolves the running executable and picks
 * among GuideCandidates, FileUrl encodes the path, and StartInBackground spawns xdg-open. A
 * failure ends the chain with one line on the caller's stream. GuideSectionFor stands apart: it
 * maps the machine's state to an anchor and starts nothing.
 */
#include "shell/qt/help_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <system_error>
#include <thread>

#include "core/screens.h"
#include "matrix/matrix_operation.h"
#include "shell/module_files.h"

extern char** environ;

namespace quillix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGuideName = "quillix.html";
constexpr const char* kGuideAnchor = "Main_Contents";

bool UnreservedInUrl(unsigned char c) {
  return std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
}

}  // namespace

bool StartInBackground(const std::vector<std::string>& argv, std::string& error) {
  if (argv.empty()) {
    error = "nothing to start";
    return false;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The spawned program finds the end of its arguments by this null. The other pointers borrow
  // from argv, which outlives the spawn call.
  args.push_back(nullptr);
  pid_t child = 0;
  // The error number is the return value itself, so strerror takes that and not errno.
  const int failure = ::posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ);
  if (failure != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(failure);
    return false;
  }
  // Nobody waits for the opener's answer; the thread only keeps it from
  // lingering as a zombie.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  return true;
}

std::vector<fs::path> GuideCandidates(const fs::path& executable) {
  // Two levels up from the program: /usr/bin/quillix gives /usr/share/doc/quillix/quillix.html.
  std::vector<fs::path> candidates{executable.parent_path().parent_path() / "share" / "doc" /
                                   "quillix" / kGuideName};
#ifdef QUILLIX_SOURCE_DIR
  candidates.push_back(fs::path(QUILLIX_SOURCE_DIR) / "docs" / kGuideName);
#endif
  return candidates;
}

std::string FileUrl(const fs::path& file, std::string_view fragment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // Unsigned, so that a byte above 127 still gives table indexes from 0 to 15: 0xC3 becomes %C3, a
  // space (0x20) becomes %20.
  for (unsigned char c : file.string()) {
    if (UnreservedInUrl(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  url += '#';
  url += fragment;
  return url;
}

std::optional<fs::path> FindGuide() {
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  const std::vector<fs::path> candidates = GuideCandidates(executable);
  return FirstExisting(candidates);
}

// The first match wins, so the order of the tests is their priority: with the memory window up in
// program mode the answer is w-memory.
std::string_view GuideSectionFor(const MachineState& m) {
  if (m.Work.ScreenState == kMemoryScreen) return "w-memory";
  if (m.Work.ScreenState == kKeystrokesScreen) return "w-special";
  if (m.Mode.EntryState == kMessageShown) return "messages";
  if (m.Work.ProgramMode) return "programming";
  if (IsMatrixIndex(MatrixIndexOf(m.X))) return "matrices";
  return kGuideAnchor;
}

void OpenGuide(std::ostream& err) {
  const std::optional<fs::path> guide = FindGuide();
  if (!guide) {
    err << "quillix: the guide " << kGuideName << " is not installed\n";
    return;
  }
  std::string error;
  if (!StartInBackground({"xdg-open", FileUrl(*guide, kGuideAnchor)}, error)) {
    err << "quillix: cannot open the guide: " << error << "\n";
  }
}

}  // namespace quillix
