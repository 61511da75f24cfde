#pragma once

// The PC key that makes a chord as the keyboard tables write it ("Ctrl+Q"
// is Ctrl and q), for tests that type chords.

#include <cctype>
#include <string>
#include <string_view>

#include "shell/keyboard_map.h"

namespace quillix::testing {

// `storage` keeps the key's name alive as long as the PcKey is used.
inline PcKey PcKeyOfChord(std::string_view chord, std::string& storage) {
  PcKey key;
  if (chord.size() > 5 && chord.substr(0, 5) == "Ctrl+") {
    key.ctrl = true;
    chord.remove_prefix(5);
  }
  storage = std::string(chord);
  if (storage.size() == 1) {
    storage[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(storage[0])));
  }
  key.name = storage;
  return key;
}

}  // namespace quillix::testing
