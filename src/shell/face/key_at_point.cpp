/*
 * Finds the key under a point by division: the offset from the scaled grid origin is split into
 * pitches, and the remainder must fall on the key part of the cell. HitTest picks the upright or
 * turned test by layout, and mirrored layouts are converted to the keyboard's own cell numbering
 * at the end. TouchTest tries that first and measures distances to the rectangles from KeyGeometry
 * only after a miss.
 */
#include "shell/face/key_at_point.h"

#include <iterator>

#include "shell/face/layout.h"

namespace quillix {
namespace {

// The fractions are the handheld's decimal constants, kept as written so
// points on a key's edge fall the same way.
struct UprightGrid {
  int x0, y0;
  int columnPitch, rowPitch;
  // Share of a pitch that is key, the rest being gap: portrait has 29 of 33 across and 24 of 41
  // down.
  double widthFraction, heightFraction;
  int enterColumn;
  // In row pitches from the origin, covering ENTER's first row, the gap and the key part of its
  // second row.
  double enterBandStart, enterBandEnd;
  int largestRow, largestColumn;
};

struct TurnedGrid {
  int x0, y0;
  double fractionAlongY;
  int enterColumn;
  double enterBandStart, enterBandEnd;
};

constexpr int kTurnedRowPitch = 48;
constexpr int kTurnedColumnPitch = 29;
constexpr double kTurnedFractionAlongX = 0.5;
constexpr int kTurnedLargestRow = 3;
constexpr int kTurnedLargestColumn = 9;

constexpr UprightGrid kPortraitGrid{
    6, 62, 33, 41, 0.878787878788, 0.585365853659, 2, 4, 5.585365853659, 5, 6};
constexpr UprightGrid kLandscapeGrid{6, 62,           31, 42, 0.9032258065, 0.5476190476, 5,
                                     2, 3.5476190476, 3,  9};
constexpr UprightGrid kSquareGrid{6, 51,          33, 33, 0.9090909091, 0.6363636364, 2,
                                  4, 5.636363636, 5,  6};
constexpr TurnedGrid kTurnedGrid{67, 4, 0.8965517241, 4, 2, 3.5};
// Rows and columns count from the opposite corner here, so ENTER is grid column 9 - 4 = 5 and its
// band starts at 0.
constexpr TurnedGrid kTurnedBackGrid{5, 3, 0.8928571429, 5, 0, 1.5};

const UprightGrid& UprightGridOf(int layout) {
  if (layout == kLayoutLandscape) return kLandscapeGrid;
  if (layout == kLayoutSquare) return kSquareGrid;
  return kPortraitGrid;
}

// Which pitch cell a distance falls in, if it lies on the key part of it.
std::optional<int> CellAlong(int distance, int pitch, double fraction) {
  // The distance must not be negative: division truncates toward zero, so -5 / 33 would pass as
  // cell 0. With portrait's pitch of 33, 40 hits cell 1, while 31 lies at 0.94 of cell 0 and
  // misses.
  const int index = distance / pitch;
  const double position = static_cast<double>(distance) / pitch;
  if (position - index > fraction) return std::nullopt;
  return index;
}

using HitTestFunction = std::optional<KeyHit> (*)(int layout, int scale, int x, int y);
constexpr HitTestFunction kHitTests[] = {HitTestUpright, HitTestUpright, HitTestTurned,
                                         HitTestTurned, HitTestUpright};
static_assert(std::size(kHitTests) == kLayoutCount, "one hit test per layout");

}  // namespace

std::optional<KeyHit> HitTestUpright(int layout, int scale, int x, int y) {
  const UprightGrid& g = UprightGridOf(layout);
  const int dx = x - g.x0 * scale;
  const int dy = y - g.y0 * scale;
  const int rowPitch = g.rowPitch * scale;
  const double fy = static_cast<double>(dy) / rowPitch;
  if (dx <= 0) return std::nullopt;
  const std::optional<int> o = CellAlong(dx, g.columnPitch * scale, g.widthFraction);
  if (!o) return std::nullopt;
  int r = 0;
  if (*o == g.enterColumn && fy >= g.enterBandStart && fy <= g.enterBandEnd) {
    r = static_cast<int>(g.enterBandStart);
  } else {
    if (dy <= 0) return std::nullopt;
    const std::optional<int> row = CellAlong(dy, rowPitch, g.heightFraction);
    if (!row) return std::nullopt;
    r = *row;
  }
  // Must precede PortraitKeyAt, which indexes its table unchecked.
  if (*o > g.largestColumn || r > g.largestRow) return std::nullopt;
  // Landscape columns count from the right: (170, 190) at scale 1 gives grid column 5 and 3.05
  // rows, inside the ENTER band, hence column 4, row 2.
  if (layout == kLayoutLandscape) return KeyHit{{9 - *o, r}, layout};
  return KeyHit{CellOf(PortraitKeyAt(r, *o)), layout};
}

std::optional<KeyHit> HitTestTurned(int layout, int scale, int x, int y) {
  const TurnedGrid& g = layout == kLayoutTurnedBack ? kTurnedBackGrid : kTurnedGrid;
  const int dx = x - g.x0 * scale;
  const int dy = y - g.y0 * scale;
  const int rowPitch = kTurnedRowPitch * scale;
  const double fx = static_cast<double>(dx) / rowPitch;
  if (dy < 0) return std::nullopt;
  const std::optional<int> o = CellAlong(dy, kTurnedColumnPitch * scale, g.fractionAlongY);
  if (!o) return std::nullopt;
  int r = 0;
  if (*o == g.enterColumn && fx >= g.enterBandStart && fx <= g.enterBandEnd) {
    r = static_cast<int>(g.enterBandStart);
  } else {
    if (dx < 0) return std::nullopt;
    const std::optional<int> row = CellAlong(dx, rowPitch, kTurnedFractionAlongX);
    if (!row) return std::nullopt;
    r = *row;
  }
  if (*o > kTurnedLargestColumn || r > kTurnedLargestRow) return std::nullopt;
  // Both axes are mirrored: (10, 150) at scale 1 gives grid column 5, row 0, hence column 4, row
  // 3.
  if (layout == kLayoutTurnedBack) return KeyHit{{9 - *o, 3 - r}, layout};
  return KeyHit{{*o, r}, layout};
}

std::optional<KeyHit> HitTest(int layout, int scale, int x, int y) {
  // Keeps the table index in range and the pitches, which the tests divide by, above zero.
  if (layout < 0 || layout >= kLayoutCount || scale <= 0) return std::nullopt;
  return kHitTests[layout](layout, scale, x, y);
}

std::optional<KeyHit> TouchTest(int layout, int scale, int x, int y, int reach) {
  const std::optional<KeyHit> hit = HitTest(layout, scale, x, y);
  if (hit || reach <= 0) return hit;
  const auto gap = [](int v, int low, int high) {
    return v < low ? low - v : v > high ? v - high : 0;
  };
  std::optional<KeyHit> nearest;
  long long best = static_cast<long long>(reach) * scale * reach * scale;
  for (int i = 0; i < FaceKeyCount(layout); ++i) {
    const KeyCellId cell = FaceKey(layout, i);
    const std::optional<KeyPlace> place = KeyGeometry(layout, cell);
    if (!place) continue;
    const Rect r = place->rect.Scaled(scale);
    const long long dx = gap(x, r.x, r.x + r.w - 1);
    const long long dy = gap(y, r.y, r.y + r.h - 1);
    // A key exactly at the limit counts, and among equally near keys the later in face order wins.
    // In portrait at scale 1, (20, 58) is 4 pixels above the first key, so a reach of 8 takes it.
    if (dx * dx + dy * dy <= best) {
      best = dx * dx + dy * dy;
      nearest = KeyHit{cell, layout};
    }
  }
  return nearest;
}

}  // namespace quillix
