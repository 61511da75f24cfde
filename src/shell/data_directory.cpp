/*
 * Finds the user's data directory from the environment and creates it when the state file's path
 * is asked for.
 */
#include "shell/data_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kApplicationDirectory = "quillix";

}  // namespace

std::optional<fs::path> AbsolutePath(const char* text) {
  // getenv gives null for an unset variable, so null is an ordinary input here.
  if (text == nullptr || *text == '\0') return std::nullopt;
  fs::path path(text);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// The text belongs to the environment or the password entry and must not be freed. It may be null,
// and the entry's directory is not tested here; DataDirectoryFrom does that.
const char* HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (AbsolutePath(home)) return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_dir : nullptr;
}

std::optional<fs::path> DataDirectoryFrom(const char* xdgDataHome, const char* home) {
  if (std::optional<fs::path> data = AbsolutePath(xdgDataHome)) {
    return *data / kApplicationDirectory;
  }
  if (std::optional<fs::path> base = AbsolutePath(home)) {
    return *base / ".local" / "share" / kApplicationDirectory;
  }
  return std::nullopt;
}

bool EnsureDirectory(const fs::path& directory, std::string& error) {
  fs::path partial;
  for (const fs::path& part : directory) {
    // Grows the path one part at a time, as "/", "/home", "/home/u", so that parents exist before
    // their children. Directories already there keep their mode.
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    error = "cannot create " + partial.string() + ": " + std::strerror(errno);
    return false;
  }
  std::error_code ec;
  // EEXIST is also what mkdir reports for a plain file, so the last part needs this test.
  if (!fs::is_directory(directory, ec)) {
    error = directory.string() + " is not a directory";
    return false;
  }
  return true;
}

std::optional<fs::path> DataDirectory(std::string& error) {
  std::optional<fs::path> directory =
      DataDirectoryFrom(std::getenv("XDG_DATA_HOME"), HomeDirectory());
  if (!directory) error = "no data directory: neither XDG_DATA_HOME nor HOME is an absolute path";
  return directory;
}

std::optional<fs::path> StateFilePath(std::string& error) {
  const std::optional<fs::path> directory = DataDirectory(error);
  if (!directory) return std::nullopt;
  if (!EnsureDirectory(*directory, error)) return std::nullopt;
  return *directory / kStateFileName;
}

}  // namespace quillix
