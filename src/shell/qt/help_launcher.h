#pragma once

// Opening the user guide: the guide file is found beside the installed
// program (or in the source tree of a build) and handed to the desktop's
// opener without waiting for it.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"

namespace quillix {

// Starts `argv[0]` (looked up in PATH) with the rest of argv and returns at
// once; the child is reaped in the background. False, with the reason, when
// the program could not be started.
bool StartInBackground(const std::vector<std::string>& argv, std::string& error);

// The guide's places: installed (PREFIX/share/doc/quillix beside PREFIX/bin),
// then the source tree the program was built from.
std::vector<std::filesystem::path> GuideCandidates(const std::filesystem::path& executable);

// A file URL of an absolute path with a fragment, bytes outside the safe set
// percent-encoded.
std::string FileUrl(const std::filesystem::path& file, std::string_view fragment);

// Opens the guide at its contents with xdg-open; failures are told on `err`
// and change nothing else.
void OpenGuide(std::ostream& err);

// The guide as installed beside this program (or in the sources of its
// build); nothing when it is not there.
std::optional<std::filesystem::path> FindGuide();

// The section of the guide about what the calculator shows now: the memory
// window, the special keystrokes page, a message, program mode, a matrix in
// X; the contents otherwise.
std::string_view GuideSectionFor(const MachineState& m);

}  // namespace quillix
