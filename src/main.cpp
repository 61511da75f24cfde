#include <iostream>

#include "shell/batch/batch_mode.h"

int main(int argc, char** argv) {
  if (quillix::WantsBatchMode(argc, argv)) {
    return quillix::RunBatchMode(argc, argv, std::cout, std::cerr);
  }
  std::cerr << "quillix: the calculator window is not part of this build yet; "
               "use quillix --keys \"SEQUENCE\" (see quillix --help)\n";
  return 1;
}
