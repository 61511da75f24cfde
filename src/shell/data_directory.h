#pragma once

// Where the calculator keeps its files: the user's data directory and the state file in it.

#include <filesystem>
#include <optional>
#include <string>

namespace quillix {

inline constexpr const char* kStateFileName = "qllx121se";

// The calculator's data directory: XDG_DATA_HOME/quillix, or
// HOME/.local/share/quillix. Only absolute paths count: an empty or relative
// XDG_DATA_HOME is ignored, and without an absolute HOME there is none.
std::optional<std::filesystem::path> DataDirectoryFrom(const char* xdgDataHome, const char* home);

// The data directory of this user, not created; nothing (with the reason)
// when there is none.
std::optional<std::filesystem::path> DataDirectory(std::string& error);

// The text as a path when it is an absolute one (environment variables that
// name directories count only then).
std::optional<std::filesystem::path> AbsolutePath(const char* text);

// HOME, or the home directory of the password entry when HOME is unusable.
const char* HomeDirectory();

// Creates the directory and any missing parents, private to the user (0700).
bool EnsureDirectory(const std::filesystem::path& directory, std::string& error);

// The state file in the data directory of this user, the directory created
// when missing; nothing (with the reason) when there is no such directory.
std::optional<std::filesystem::path> StateFilePath(std::string& error);

}  // namespace quillix
