#pragma once

// Turns a point of the emulated window (screen pixels, the face's top-left
// corner at 0,0) into the key cell under it, with the arithmetic of the
// handheld: a pitch grid with a key fraction per cell and a band for the
// tall ENTER key. No table is searched.

#include <optional>

#include "core/key.h"

namespace quillix {

struct KeyHit {
  KeyCellId cell;
  int layout = 0;
  bool operator==(const KeyHit&) const = default;
};

// Layouts 0, 1 and 4: a point on the origin line misses.
std::optional<KeyHit> HitTestUpright(int layout, int scale, int x, int y);
// Layouts 2 and 3: a point on the origin line hits.
std::optional<KeyHit> HitTestTurned(int layout, int scale, int x, int y);
// The test of the layout.
std::optional<KeyHit> HitTest(int layout, int scale, int x, int y);

// For a finger, which covers more than it aims at: the test of the layout,
// or where that misses, the key whose rectangle is nearest within `reach`
// screen pixels (unscaled): a tap on the label above a key or in the gap
// beside it takes that key, so every key gets a target about its pitch.
std::optional<KeyHit> TouchTest(int layout, int scale, int x, int y, int reach);

}  // namespace quillix
