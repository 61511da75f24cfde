#pragma once

// Finding and loading the program's own modules (shared objects it opens with
// dlopen only when it needs them). They are looked for relative to the
// running executable, never through the library path, so that a build tree
// (module beside the program), any install prefix and the Debian package
// (PREFIX/lib/<multiarch>/quillix) all work without configuration.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillix {

// The places a module called `fileName` may be, in the order they are tried:
// beside `executable` (a build tree), then the installed module folder, whose
// path relative to the program's folder is fixed when the program is built.
std::vector<std::filesystem::path> ModuleCandidates(const std::filesystem::path& executable,
                                                    std::string_view fileName);

// The first of the candidate files that exists (a regular file).
std::optional<std::filesystem::path> FirstExisting(
    std::span<const std::filesystem::path> candidates);

// The first candidate of the running program that is a file; empty when none
// is.
std::filesystem::path FindModule(std::string_view fileName);

// dlopen of the module found for `fileName` (RTLD_NOW | RTLD_LOCAL); it stays
// loaded until the process ends. Null with the reason in `error` when it is
// nowhere or cannot be loaded.
void* OpenModule(std::string_view fileName, std::string& error);

}  // namespace quillix
