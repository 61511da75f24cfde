// The entry of the window's module (see shell/window_module.h).

#include <exception>
#include <iostream>

#include "shell/qt/calculator_window.h"

// Nothing may escape into the loader: a font that cannot be read, or memory
// that runs out, ends the window with a message and status 1.
extern "C" __attribute__((visibility("default"))) int QuillixRunCalculatorWindow(
    const quillix::WindowOptions* options) {
  try {
    return quillix::RunCalculatorWindow(*options);
  } catch (const std::exception& e) {
    std::cerr << "quillix: the calculator window stopped: " << e.what() << "\n";
    return 1;
  }
}
