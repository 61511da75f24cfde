#include "shell/window_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <system_error>

namespace quillix {
namespace {

constexpr char kModuleName[] = "quillix_window.so";

// Beside the executable, wherever it was started from.
std::filesystem::path ModulePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(kModuleName) : self.parent_path() / kModuleName;
}

}  // namespace

int RunWindowModule(const WindowOptions& options) {
  const std::filesystem::path path = ModulePath();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::cerr << "quillix: cannot load the window: " << dlerror() << "\n";
    return 1;
  }
  using Entry = int (*)(const WindowOptions*);
  const auto run = reinterpret_cast<Entry>(dlsym(module, kWindowEntry));
  if (run == nullptr) {
    std::cerr << "quillix: " << path.string() << " has no " << kWindowEntry << "\n";
    return 1;
  }
  // The module stays loaded until the process ends: its threads and
  // atexit handlers may outlive the call.
  return run(&options);
}

}  // namespace quillix
