#pragma once

// Where everything sits on the face in each of the five layouts: the keys,
// the display with its annunciator strip, and the stack window. All numbers
// are face units; multiply by the screen's scale for screen pixels.

#include <optional>

#include "core/state.h"

namespace quillix {

inline constexpr int kLayoutPortrait = 0;
inline constexpr int kLayoutLandscape = 1;
inline constexpr int kLayoutTurned = 2;
inline constexpr int kLayoutTurnedBack = 3;
inline constexpr int kLayoutSquare = 4;

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  Rect Scaled(int s) const { return {x * s, y * s, w * s, h * s}; }
  bool operator==(const Rect&) const = default;
};

// A rectangle given by its edges, right and bottom excluded, as the display
// and the annunciator strip are written down.
struct Edges {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  Rect AsRect() const { return {left, top, right - left, bottom - top}; }
  bool operator==(const Edges&) const = default;
};

struct FaceSize {
  int width = 0;
  int height = 0;
};

// 240 x 294 for the portrait and turned layouts, 320 x 214 landscape,
// 240 x 240 square.
FaceSize FaceSizeOf(int layout);
// The skin's face picture of the layout (layout 3 shows 521 turned) and the
// background of the window screens.
int FacePictureId(int layout);
int BackgroundPictureId(int layout);
// Layout 3 shows the pictures of layout 2 turned by a half turn.
inline bool HalfTurned(int layout) {
  return layout == 3;
}
inline bool TextTurned(int layout) {
  return layout == 2 || layout == 3;
}

// The layouts for a screen taller than wide: the portrait one and the two
// turned ones.
inline bool TallLayout(int layout) {
  return layout == kLayoutPortrait || layout == kLayoutTurned || layout == kLayoutTurnedBack;
}
// Layouts 0 and 4 set the keys out in the portrait arrangement, 6 rows of
// 7; the others in the keyboard's own 4 rows of 10.
inline bool PortraitArrangement(int layout) {
  return layout == kLayoutPortrait || layout == kLayoutSquare;
}
inline constexpr int kPortraitRows = 6;
inline constexpr int kPortraitColumns = 7;
// The key at a position of the portrait arrangement.
Key PortraitKeyAt(int gridRow, int gridColumn);

// A key on the face of one layout: its rectangle and its pressed image.
struct KeyPlace {
  Rect rect;
  int pictureId = 0;
};
// Nothing for a cell that is not on that layout's face. Both ENTER cells
// give the tall ENTER key.
std::optional<KeyPlace> KeyGeometry(int layout, KeyCellId cell);
// The cells with a key on the layout's face, each key once (ENTER as the
// cell the hit test returns).
int FaceKeyCount(int layout);
KeyCellId FaceKey(int layout, int index);

struct DisplayGeometry {
  Point text;
  Point exponent;
  Edges display;
};
DisplayGeometry ComputeDisplayGeometry(int layout, bool stackWindowShown);

struct AnnunciatorGeometry {
  Point user, f, g, word1, word2, angle, complex, program;
  Edges strip;
};
const AnnunciatorGeometry& ComputeAnnunciatorGeometry(int layout);

// The top line of the stack window; nothing in the square layout.
std::optional<Point> StackWindowOrigin(int layout);
// Where stack line 0 (T), 1 (Z) and 2 (Y) start.
Point StackLineOrigin(int layout, Point origin, int line);

}  // namespace quillix
