// Writes the seed corpus of the state file fuzzer: sound files that reach
// every block, so that mutations start deep inside the format.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/state.h"
#include "core/statefile.h"
#include "seed_directory.h"
#include "shell/batch/batch_mode.h"

namespace {

using quillix::BatchSession;
using quillix::MachineState;

// Runs after the seed's keys, so it overwrites only the shape, the decomposition marks, the pivots
// and elements 0 and 3; elements 1 and 2 keep what the keys left.
void Decompose(MachineState& m) {
  quillix::MatrixBlock& b = m.Matrices[2];
  b.rows = 2;
  b.cols = 2;
  b.decomposed = 1;
  b.parity = -1.0;
  b.pivots[0] = 1;
  b.pivots[1] = 1;
  b.elements[0] = 0.5;
  b.elements[3] = 4.0;
}

// Needs the seed's program already keyed in, because the second return line is taken from
// StepCount. Y refers to matrix 2, which is also the result matrix; the descriptor in kRegisterI
// refers to matrix 4, shaped 8 by 8 here.
void ReturnStackAndDescriptors(MachineState& m) {
  m.Mode.ReturnStackDepth = 2;
  m.Mode.ReturnStackLines[0] = 1;
  m.Mode.ReturnStackLines[1] = m.Mode.StepCount;
  m.Mode.ResultMatrix = 2;
  m.Mode.EvaluationState = 11;
  m.Y = quillix::MakeDescriptor(2);
  m.Registers[quillix::kRegisterI] = quillix::MakeDescriptor(4);
  m.Matrices[4].rows = 8;
  m.Matrices[4].cols = 8;
}

// The name becomes the file name in the corpus directory, so no two seeds may share one.
struct Seed {
  const char* name;
  std::string_view keys;
  void (*extra)(MachineState&);
};

constexpr Seed kSeeds[] = {
    {"defaults", "", nullptr},
    {"modes", "5 STO 1 f 8 3 g 9 g 4 3 g 4 8 1 ENTER 2 f - 15 RCL g .", nullptr},
    {"program", "g R/S f SST . 5 STO . 3 GTO . 5 f SST SQRT 1 2 + g SQRT g R/S", nullptr},
    {"matrices", "2 ENTER 3 f SIN SQRT 1 STO 0 STO 1 9 STO SQRT", Decompose},
    {"return_stack", "g R/S 1 2 3 4 5 6 7 8 9 g R/S 4 ENTER 2 /", ReturnStackAndDescriptors},
    // A program that loops for ever, its pointer on the loop.
    {"endless_loop", "g R/S f SST 1 GTO 1 g R/S GTO 1", nullptr},
};

}  // namespace

// Returns 2 for a bad command line and 1 at the first seed that fails; files written before it
// stay.
int main(int argc, char** argv) {
  const std::optional<std::filesystem::path> directory = SeedDirectory(argc, argv);
  if (!directory) return 2;
  for (const Seed& seed : kSeeds) {
    // A new session for each seed keeps one seed's keys out of the next file.
    BatchSession session;
    if (!session.Keys(seed.keys)) {
      std::fprintf(stderr, "bad keys in seed %s\n", seed.name);
      return 1;
    }
    if (seed.extra != nullptr) seed.extra(session.Machine());
    if (!quillix::SaveState(session.Machine(), *directory / seed.name)) {
      std::fprintf(stderr, "cannot write seed %s\n", seed.name);
      return 1;
    }
  }
  return 0;
}
