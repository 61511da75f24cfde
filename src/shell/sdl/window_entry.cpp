// The entry of the window's module (see shell/window_module.h).

#include "shell/sdl/calculator_window.h"

extern "C" __attribute__((visibility("default"))) int QuillixRunCalculatorWindow() {
  return quillix::RunCalculatorWindow();
}
