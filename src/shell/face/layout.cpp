/*
 * Answers where things sit on the face in each layout, in unscaled face units, and which pictures
 * belong there. The portrait key map is the base: KeyGeometry looks a cell up in it for the
 * picture ids in any layout, then computes the rectangle from the layout's own pitch. FaceKeyCount
 * and FaceKey walk key lists that are built once from the same map or from the key table's rows.
 * The remaining functions choose by layout number.
 */
#include "shell/face/layout.h"

#include <array>
#include <iterator>

#include "core/keytable.h"

namespace quillix {
namespace {

// Entries hold the cell as column and row, then the upright and the turned picture id. ENTER fills
// two places, both naming its upper cell. Column 10 has turned id 0, since those keys appear in
// portrait and square alone.
constexpr PortraitKey kPortraitKeyMap[kPortraitRows][kPortraitColumns] = {
    {{{9, 0}, 101, 301},
     {{8, 0}, 102, 302},
     {{7, 0}, 103, 303},
     {{6, 0}, 104, 304},
     {{5, 0}, 105, 305},
     {{6, 3}, 106, 306},
     {{5, 3}, 107, 307}},
    {{{9, 1}, 108, 308},
     {{8, 1}, 109, 309},
     {{7, 1}, 110, 310},
     {{6, 1}, 111, 311},
     {{5, 1}, 112, 312},
     {{4, 0}, 113, 313},
     {{4, 1}, 114, 314}},
    {{{9, 2}, 115, 315},
     {{8, 2}, 116, 316},
     {{10, 0}, 117, 0},
     {{3, 0}, 118, 317},
     {{2, 0}, 119, 318},
     {{1, 0}, 120, 319},
     {{0, 0}, 121, 320}},
    {{{7, 2}, 122, 321},
     {{6, 2}, 123, 322},
     {{5, 2}, 124, 323},
     {{3, 1}, 125, 324},
     {{2, 1}, 126, 325},
     {{1, 1}, 127, 326},
     {{0, 1}, 128, 327}},
    {{{8, 3}, 129, 328},
     {{7, 3}, 130, 329},
     {{4, 2}, 131, 330},
     {{3, 2}, 132, 331},
     {{2, 2}, 133, 332},
     {{1, 2}, 134, 333},
     {{0, 2}, 135, 334}},
    {{{9, 3}, 136, 335},
     {{10, 1}, 137, 0},
     {{4, 2}, 131, 330},
     {{3, 3}, 138, 336},
     {{2, 3}, 139, 337},
     {{1, 3}, 140, 338},
     {{0, 3}, 141, 339}},
};

constexpr int kRclLandscapeId = 201;

// ENTER spans two rows, so its rectangle cannot come from KeyRect; turned, its 72 units are one
// pitch of 48 plus a key of 24.
constexpr Rect kEnterRects[] = {
    {72, 226, 29, 66}, {161, 146, 28, 65}, {163, 120, 72, 26}, {5, 148, 72, 26}, {72, 183, 30, 54},
};
static_assert(std::size(kEnterRects) == kLayoutCount, "one row per layout");

bool IsEnter(KeyCellId cell) {
  return cell == kEnterCell || cell == kEnterLowerCell;
}

// Grid position of a cell in the portrait arrangement; ENTER gives its top.
std::optional<Point> PortraitPosition(KeyCellId cell) {
  // The first match wins, so ENTER gives grid row 4, not 5. The point holds the grid column as x
  // and the row as y.
  for (int r = 0; r < kPortraitRows; ++r) {
    for (int c = 0; c < kPortraitColumns; ++c) {
      if (kPortraitKeyMap[r][c].cell == cell) return Point{c, r};
    }
  }
  return std::nullopt;
}

bool Portrait(int layout) {
  return layout == 0 || layout == 4;
}

// Portrait and square place a key by its grid position, the others by its cell. Column 7, row 1 is
// at grid {2, 1}: portrait puts it at {72, 103}, landscape at {68, 104}.
Rect KeyRect(int layout, KeyCellId cell, Point grid) {
  switch (layout) {
    case 0:
      return {6 + 33 * grid.x, 62 + 41 * grid.y, 29, 24};
    case 4:
      return {6 + 33 * grid.x, 51 + 33 * grid.y, 30, 21};
    case 1:
      return {6 + 31 * (9 - cell.column), 62 + 42 * cell.row, 28, 23};
    case 2:
      return {67 + 48 * cell.row, 4 + 29 * cell.column, 24, 26};
    default:
      return {149 - 48 * cell.row, 264 - 29 * cell.column, 24, 26};
  }
}

// The face keys of a layout in reading order, each key once.
struct FaceKeyList {
  // Room for the longest list: 6 rows of 7 less the second half of ENTER.
  std::array<KeyCellId, 41> cells{};
  int count = 0;
};

FaceKeyList BuildFaceKeys(int layout) {
  FaceKeyList list;
  if (Portrait(layout)) {
    for (int r = 0; r < kPortraitRows; ++r) {
      for (int c = 0; c < kPortraitColumns; ++c) {
        if (r == 5 && c == 2) continue;  // the lower half of ENTER
        list.cells[list.count++] = kPortraitKeyMap[r][c].cell;
      }
    }
    return list;
  }
  // Layout 3 lists ENTER by its lower cell, the one HitTestTurned reports there, so hits and
  // listed keys compare equal.
  const KeyCellId enter = layout == 3 ? kEnterLowerCell : kEnterCell;
  for (int row = 0; row < kKeyRows; ++row) {
    // Column 9 is leftmost in landscape, so counting down reads from left to right.
    for (int column = 9; column >= 0; --column) {
      const KeyCellId cell{column, row};
      if (IsEnter(cell) && cell != enter) continue;
      list.cells[list.count++] = cell;
    }
  }
  return list;
}

// Built on the first call and kept, so later calls are plain lookups.
const FaceKeyList& FaceKeys(int layout) {
  static const std::array<FaceKeyList, 5> lists = {
      BuildFaceKeys(0), BuildFaceKeys(1), BuildFaceKeys(2), BuildFaceKeys(3), BuildFaceKeys(4)};
  return lists[layout];
}

// One row per layout. Where text runs upward x stays fixed and y falls, from 264 to 92; the last
// entry is an area, not a point.
constexpr AnnunciatorGeometry kAnnunciators[] = {
    {{18, 28},
     {55, 28},
     {60, 28},
     {70, 28},
     {102, 28},
     {150, 28},
     {180, 28},
     {195, 28},
     {10, 27, 230, 41}},
    {{30, 30},
     {65, 30},
     {70, 30},
     {85, 30},
     {108, 30},
     {155, 30},
     {187, 30},
     {202, 30},
     {22, 29, 297, 42}},
    {{30, 264},
     {30, 229},
     {30, 224},
     {30, 209},
     {30, 186},
     {30, 139},
     {30, 107},
     {30, 92},
     {28, 23, 42, 271}},
    {{210, 30},
     {210, 65},
     {210, 70},
     {210, 85},
     {210, 108},
     {210, 155},
     {210, 187},
     {210, 202},
     {198, 23, 212, 271}},
    {{18, 24},
     {55, 24},
     {60, 24},
     {70, 24},
     {102, 24},
     {150, 24},
     {180, 24},
     {195, 24},
     {10, 24, 228, 35}},
};
static_assert(std::size(kAnnunciators) == kLayoutCount, "one row per layout");

}  // namespace

FaceSize FaceSizeOf(int layout) {
  if (layout == 1) return {320, 214};
  if (layout == 4) return {240, 240};
  return {240, 294};
}

// Both turned layouts share a picture, and so do portrait and square, though their faces differ in
// height.
int FacePictureId(int layout) {
  if (layout == 1) return 511;
  if (layout == 2 || layout == 3) return 521;
  return 501;
}

int BackgroundPictureId(int layout) {
  return FacePictureId(layout) + 1;
}

const PortraitKey& PortraitKeyMap(int gridRow, int gridColumn) {
  return kPortraitKeyMap[gridRow][gridColumn];
}

std::optional<KeyPlace> KeyGeometry(int layout, KeyCellId cell) {
  if (layout < 0 || layout >= kLayoutCount || !IsValidCell(cell.column, cell.row))
    return std::nullopt;
  // The map knows ENTER by its upper cell, so the lower one is looked up as that.
  const std::optional<Point> grid = PortraitPosition(IsEnter(cell) ? kEnterCell : cell);
  if (!grid) return std::nullopt;  // column 10, rows 2 and 3
  const PortraitKey& key = kPortraitKeyMap[grid->y][grid->x];
  // Landscape and turned faces have no keys in column 10, though the map finds them.
  if (!Portrait(layout) && cell.column == 10) return std::nullopt;
  KeyPlace place;
  place.rect = IsEnter(cell) ? kEnterRects[layout] : KeyRect(layout, cell, *grid);
  place.pictureId = layout == 2 || layout == 3 ? key.turnedId : key.uprightId;
  if (layout == 1 && cell == kRclCell) place.pictureId = kRclLandscapeId;
  return place;
}

int FaceKeyCount(int layout) {
  return FaceKeys(layout).count;
}

// The index must be below FaceKeyCount; a shorter list leaves unused cells at its end.
KeyCellId FaceKey(int layout, int index) {
  return FaceKeys(layout).cells[index];
}

// With ss the second point moves back toward the start of its line: x 165 to 130 in portrait, y
// 124 to 144 in layout 2, where text runs upward. The square layout ignores ss.
DisplayGeometry ComputeDisplayGeometry(int layout, bool ss) {
  switch (layout) {
    case 0:
      return {{ss ? 15 : 18, 6}, {ss ? 130 : 165, 6}, {10, 6, 230, 41}};
    case 1:
      return {{30, 7}, {ss ? 150 : 170, 7}, {22, 7, 297, 42}};
    case 2:
      return {{7, 264}, {7, ss ? 144 : 124}, {7, 23, 42, 271}};
    case 3:
      return {{233, 30}, {233, ss ? 150 : 170}, {198, 23, 233, 271}};
    default:
      return {{20, 4}, {140, 4}, {10, 4, 228, 35}};
  }
}

const AnnunciatorGeometry& ComputeAnnunciatorGeometry(int layout) {
  return kAnnunciators[layout];
}

// The square layout gets no origin, so callers must be ready for an empty result.
std::optional<Point> StackWindowOrigin(int layout) {
  switch (layout) {
    case 0:
      return Point{157, 6};
    case 1:
      return Point{210, 8};
    case 2:
      return Point{8, 104};
    case 3:
      return Point{232, 190};
    default:
      return std::nullopt;
  }
}

Point StackLineOrigin(int layout, Point origin, int line) {
  constexpr int kLinePitch = 11;
  if (layout == 2) return {origin.x + kLinePitch * line, origin.y};
  if (layout == 3) return {origin.x - kLinePitch * line, origin.y};
  return {origin.x, origin.y + kLinePitch * line};
}

}  // namespace quillix
