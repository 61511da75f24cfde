// Writes the seed corpus of the key sequence fuzzer: key sequences that once
// left the machine in a state its own loader refused, as the bytes the fuzzer
// turns back into the same taps.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "core/keytable.h"
#include "seed_directory.h"
#include "shell/batch/key_tokens.h"

namespace {

struct Seed {
  const char* name;
  std::string_view keys;
};

constexpr Seed kSeeds[] = {
    // GSB (i) with RI = -0.5 starts a run at line 000 of an empty program.
    {"gsb_indirect_empty_program", "7 STO 5 .5 CHS STO TAN GSB TAN"},
    // A GTO CHS given up by "." once let the number keyed take ten more digits.
    {"gto_line_abandoned_by_point", "6 8 6 6 6 6 GTO CHS . 6 6 6 6 6 6"},
    {"gto_line_abandoned_after_one", "1 GTO CHS . 2 3 4 5 6 7 8 9 0 1 2 3 4"},
    // A single step, then a run from the keyboard that reaches a pause.
    {"pause_after_single_step", "g R/S f SST 10^X 1 f R/S 2 g GSB g R/S GTO 10^X SST GSB 10^X"},
    // ON ends the calculator; what follows is never typed.
    {"keys_after_on", "5 STO 1 ON 7 ENTER"},
};

// The fuzzer taps cell column * rows + row for the bytes below 44.
bool TapBytes(std::string_view keys, std::vector<std::uint8_t>& bytes) {
  quillix::TokenError error;
  bool ok = false;
  for (const quillix::BatchAction& a : quillix::ParseKeySequence(keys, error, ok)) {
    if (a.kind != quillix::BatchAction::Kind::Tap) return false;
    bytes.push_back(static_cast<std::uint8_t>(a.column * quillix::kKeyRows + a.row));
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<std::filesystem::path> directory = SeedDirectory(argc, argv);
  if (!directory) return 2;
  for (const Seed& seed : kSeeds) {
    std::vector<std::uint8_t> bytes;
    if (!TapBytes(seed.keys, bytes)) {
      std::fprintf(stderr, "bad keys in seed %s\n", seed.name);
      return 1;
    }
    std::ofstream out(*directory / seed.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "cannot write seed %s\n", seed.name);
      return 1;
    }
  }
  return 0;
}
