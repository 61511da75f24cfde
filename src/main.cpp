#include <iostream>

#include "shell/batch/batch_mode.h"
#include "shell/window_module.h"

int main(int argc, char** argv) {
  if (quillix::WantsBatchMode(argc, argv)) {
    return quillix::RunBatchMode(argc, argv, std::cout, std::cerr);
  }
  return quillix::RunWindowModule();
}
