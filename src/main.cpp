#include <iostream>

#include "shell/batch/batch_mode.h"
#include "shell/sdl/calculator_window.h"

int main(int argc, char** argv) {
  if (quillix::WantsBatchMode(argc, argv)) {
    return quillix::RunBatchMode(argc, argv, std::cout, std::cerr);
  }
  return quillix::RunCalculatorWindow();
}
