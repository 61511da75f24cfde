#include "shell/window_module.h"

#include <dlfcn.h>

#include <iostream>
#include <string>

#include "shell/module_files.h"

namespace quillix {
namespace {

constexpr char kModuleName[] = "quillix_window.so";

}  // namespace

int RunWindowModule(const WindowOptions& options) {
  std::string error;
  void* module = OpenModule(kModuleName, error);
  if (module == nullptr) {
    std::cerr << "quillix: cannot load the window: " << error << "\n";
    return 1;
  }
  using Entry = int (*)(const WindowOptions*);
  const auto run = reinterpret_cast<Entry>(dlsym(module, kWindowEntry));
  if (run == nullptr) {
    std::cerr << "quillix: " << kModuleName << " has no " << kWindowEntry << "\n";
    return 1;
  }
  // The module stays loaded until the process ends: its threads and
  // atexit handlers may outlive the call.
  return run(&options);
}

}  // namespace quillix
