/*
 * Holds the unscaled positions of keys, display texts, annunciators and stack lines for the five
 * layouts, along with picture ids and face sizes. Layouts 0 and 4 place keys by the portrait grid,
 * the others by the cell's row and column, and ENTER takes its rectangle from a table of its own.
 * Key places and face key lists are built on first use and then shared. KeyGeometry checks its
 * layout, but the face key and annunciator lookups index directly and need a layout from 0 to 4.
 */
#include "shell/face/layout.h"

#include <array>
#include <iterator>

#include "core/keytable.h"

namespace quillix {
namespace {

// The keys as they stand in the portrait arrangement, row by row; ENTER
// fills two rows of its column.
constexpr Key kPortraitGrid[kPortraitRows][kPortraitColumns] = {
    {Key::Sqrt, Key::Exp, Key::CommonExp, Key::Power, Key::Reciprocal, Key::Sto, Key::Rcl},
    {Key::Sst, Key::Gto, Key::Sin, Key::Cos, Key::Tan, Key::Chs, Key::Eex},
    {Key::RunStop, Key::Gsb, Key::Normal, Key::Seven, Key::Eight, Key::Nine, Key::Divide},
    {Key::RollDown, Key::Exchange, Key::BackArrow, Key::Four, Key::Five, Key::Six, Key::Multiply},
    {Key::F, Key::G, Key::Enter, Key::One, Key::Two, Key::Three, Key::Subtract},
    {Key::On, Key::Memory, Key::Enter, Key::Zero, Key::Point, Key::SigmaPlus, Key::Add},
};

// Counts at compile time, expecting two places for ENTER and one for the rest; a key left out
// would silently get an empty place from PortraitPlaceOf.
constexpr bool EveryKeyOnceInThePortraitGrid() {
  int seen[kKeyCount] = {};
  for (const auto& row : kPortraitGrid) {
    for (Key key : row) ++seen[IndexOf(key)];
  }
  for (int i = 0; i < kKeyCount; ++i) {
    if (seen[i] != (static_cast<Key>(i) == Key::Enter ? 2 : 1)) return false;
  }
  return true;
}
static_assert(EveryKeyOnceInThePortraitGrid(), "every key stands once in the portrait grid");

// The place of each key in the portrait grid (ENTER's top) and its pressed
// images: upright ones numbered from 101 in reading order, turned ones from
// 301 for the keys the turned faces show.
struct PortraitPlace {
  Point grid;
  int uprightId = 0;
  int turnedId = 0;  // 0: the key is not on the turned faces
};

const PortraitPlace& PortraitPlaceOf(Key key) {
  static const auto places = [] {
    std::array<PortraitPlace, kKeyCount> list{};
    std::array<bool, kKeyCount> placed{};
    int upright = 101;
    int turned = 301;
    for (int r = 0; r < kPortraitRows; ++r) {
      for (int c = 0; c < kPortraitColumns; ++c) {
        const Key k = kPortraitGrid[r][c];
        // ENTER's second place is skipped without using up a number, so its upper place stays:
        // ENTER gets 131, and the zero key after it in the last row gets 138.
        if (placed[IndexOf(k)]) continue;
        placed[IndexOf(k)] = true;
        // The turned counter advances only for keys on the keyboard, so the turned ids run without
        // gaps.
        const bool turns = LabelsOf(k).facts.onKeyboard;
        list[IndexOf(k)] = {Point{c, r}, upright++, turns ? turned++ : 0};
      }
    }
    return list;
  }();
  return places[IndexOf(key)];
}

// Replaces the upright id 107 that RCL would otherwise get in layout 1.
constexpr int kRclLandscapeId = 201;

// Indexed by layout. In layout 0, KeyRect would give the same corner (72, 226) but a height of 24,
// covering only the upper half.
constexpr Rect kEnterRects[] = {
    {72, 226, 29, 66}, {161, 146, 28, 65}, {163, 120, 72, 26}, {5, 148, 72, 26}, {72, 183, 30, 54},
};
static_assert(std::size(kEnterRects) == kLayoutCount, "one row per layout");

// Layouts 0 and 4 use the grid place, the others the cell. Layout 3 is layout 2 turned within the
// 240 by 294 face: 240 - 67 - 24 = 149 and 294 - 4 - 26 = 264. The hit test grids repeat these
// origins and pitches, so a moved key has to change in both places.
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
  // Six portrait rows of seven, less ENTER's second place, make 41.
  std::array<KeyCellId, 41> cells{};
  int count = 0;
};

FaceKeyList BuildFaceKeys(int layout) {
  FaceKeyList list;
  if (PortraitArrangement(layout)) {
    for (int r = 0; r < kPortraitRows; ++r) {
      for (int c = 0; c < kPortraitColumns; ++c) {
        const Key key = kPortraitGrid[r][c];
        if (PortraitPlaceOf(key).grid != Point{c, r}) continue;  // the lower half of ENTER
        list.cells[list.count++] = CellOf(key);
      }
    }
    return list;
  }
  // Just one of ENTER's two cells is listed, so the tall key is not counted twice.
  const KeyCellId enter = layout == 3 ? kEnterLowerCell : kEnterCell;
  for (int row = 0; row < kKeyRows; ++row) {
    // Column 9 stands leftmost in landscape, so counting down reads from left to right.
    for (int column = 9; column >= 0; --column) {
      const KeyCellId cell{column, row};
      if (IsEnterCell(cell) && cell != enter) continue;
      list.cells[list.count++] = cell;
    }
  }
  return list;
}

const FaceKeyList& FaceKeys(int layout) {
  static const std::array<FaceKeyList, 5> lists = {
      BuildFaceKeys(0), BuildFaceKeys(1), BuildFaceKeys(2), BuildFaceKeys(3), BuildFaceKeys(4)};
  return lists[layout];
}

// One row per layout: eight text origins, then the edges of the strip. Layout 3 uses the x values
// of layout 1 as its y values, and layout 2 is layout 3 after a half turn, as in 240 - 210 = 30
// and 294 - 65 = 229.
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

int FacePictureId(int layout) {
  if (layout == 1) return 511;
  if (layout == 2 || layout == 3) return 521;
  return 501;
}

// Relies on each background being numbered right after its face: 502, 512 and 522.
int BackgroundPictureId(int layout) {
  return FacePictureId(layout) + 1;
}

Key PortraitKeyAt(int gridRow, int gridColumn) {
  return kPortraitGrid[gridRow][gridColumn];
}

std::optional<KeyPlace> KeyGeometry(int layout, KeyCellId cell) {
  if (layout < 0 || layout >= kLayoutCount || !IsKeyCell(cell)) return std::nullopt;
  const Key key = KeyOfCell(cell);
  // Outside the portrait arrangement, a key that is not on the keyboard has no place, so callers
  // must handle an empty result.
  if (!PortraitArrangement(layout) && !LabelsOf(key).facts.onKeyboard) return std::nullopt;
  const PortraitPlace& portrait = PortraitPlaceOf(key);
  KeyPlace place;
  place.rect = key == Key::Enter ? kEnterRects[layout] : KeyRect(layout, cell, portrait.grid);
  place.pictureId = TextTurned(layout) ? portrait.turnedId : portrait.uprightId;
  if (layout == 1 && cell == kRclCell) place.pictureId = kRclLandscapeId;
  return place;
}

int FaceKeyCount(int layout) {
  return FaceKeys(layout).count;
}

// The index must stay below FaceKeyCount; entries past it are unused filler.
KeyCellId FaceKey(int layout, int index) {
  return FaceKeys(layout).cells[index];
}

// With ss set, the second text moves toward the start of the line to clear the stack window: in
// layout 0 from 165 to 130, ahead of the window's 157. Layout 2 writes upward, so there the move
// raises y from 124 to 144. Layout 4 ignores ss because it has no stack window origin.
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
