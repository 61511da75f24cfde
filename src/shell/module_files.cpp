/*
 * Finds a module by its place relative to the running executable and opens it. The executable's
 * path gives two candidates, the first that is a regular file wins, and an empty path stands for
 * nothing found until OpenModule puts it into words.
 */
#include "shell/module_files.h"

#include <dlfcn.h>

#include <system_error>

namespace quillix {
namespace fs = std::filesystem;
namespace {

fs::path RunningExecutable() {
  std::error_code error;
  // Linux keeps this link to the running binary, so neither argv[0] nor the working directory
  // matters.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self;
}

}  // namespace

std::vector<fs::path> ModuleCandidates(const fs::path& executable, std::string_view fileName) {
  const fs::path folder = executable.parent_path();
  return {folder / fileName,
          (folder / QUILLIX_MODULE_DIR_FROM_BINDIR / fileName).lexically_normal()};
}

std::optional<fs::path> FirstExisting(std::span<const fs::path> candidates) {
  for (const fs::path& candidate : candidates) {
    // With an error code, a candidate that cannot be examined counts as absent and the next is
    // tried.
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

fs::path FindModule(std::string_view fileName) {
  const fs::path executable = RunningExecutable();
  // An empty path would give bare file names, which would be looked up in the working directory.
  if (executable.empty()) return {};
  return FirstExisting(ModuleCandidates(executable, fileName)).value_or(fs::path());
}

void* OpenModule(std::string_view fileName, std::string& error) {
  const fs::path path = FindModule(fileName);
  if (path.empty()) {
    error = std::string(fileName) + " is neither beside the program nor in its " +
            QUILLIX_MODULE_DIR_FROM_BINDIR + " folder";
    return nullptr;
  }
  // RTLD_NOW makes an unresolved function fail here instead of at its first call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // dlerror clears its message once read, so it is called once and kept.
    const char* reason = dlerror();
    error = reason != nullptr ? reason : path.string() + " cannot be loaded";
  }
  return module;
}

}  // namespace quillix
