/*
 * Hands the command line and output streams to RunFromCommandLine and returns its result.
 */
#include <iostream>

#include "shell/batch/batch_mode.h"

int main(int argc, char** argv) {
  return quillix::RunFromCommandLine(argc, argv, std::cout, std::cerr);
}
