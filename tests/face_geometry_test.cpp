/*
 * Checks how the calculator face is laid out and how a window position is turned into a key. A
 * transform fits the fixed 680 × 436 face into a window of any size, and the hit test maps a point
 * back through it to a key cell or to nothing. Cells are column and row, with columns counted from
 * the right, and the tall ENTER key covers two of them. The remaining tests check key bodies,
 * label areas, label texts and the parts of the display in face units, without a window.
 */
#include "shell/face/face_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace quillix::testing {
namespace {

// One point in one window and the key expected there. An empty cell means that the point hits no
// key.
struct HitCase {
  const char* what;
  int windowWidth;
  int windowHeight;
  int x;
  int y;
  std::optional<std::pair<int, int>> cell;  // column, row
};

// Turns the cell into a pair, which EXPECT_EQ can compare with the expected value and print on a
// failure.
std::optional<std::pair<int, int>> Hit(int windowWidth, int windowHeight, int x, int y) {
  const std::optional<KeyCellId> cell = HitTest(FaceTransform(windowWidth, windowHeight), x, y);
  if (!cell) return std::nullopt;
  return std::pair{cell->column, cell->row};
}

TEST(FaceGeometry, HitTestFindsKeysAndMissesEverythingElse) {
  using Cell = std::pair<int, int>;
  // Keys are 58 × 50 units, 66 apart across and 78 down. The top-left key starts at 14, 138, so
  // 71, 187 is its last pixel and x 72 or y 188 is already outside. The face keeps its proportions
  // and is centred: a window 1080 wide leaves (1080 - 680) / 2 = 200 empty on each side, which
  // moves x 43 to 243. A height of 836 likewise moves y 163 to 363.
  const HitCase cases[] = {
      // A window of exactly the face: one pixel per face unit.
      {"square root, leftmost column", 680, 436, 43, 163, Cell{9, 0}},
      {"divide, rightmost column", 680, 436, 637, 163, Cell{0, 0}},
      {"seven", 680, 436, 439, 163, Cell{3, 0}},
      {"plus", 680, 436, 637, 397, Cell{0, 3}},
      {"ON", 680, 436, 43, 397, Cell{9, 3}},
      {"f", 680, 436, 109, 397, Cell{8, 3}},
      {"g", 680, 436, 175, 397, Cell{7, 3}},
      {"RCL", 680, 436, 307, 397, Cell{5, 3}},
      {"ENTER, upper half", 680, 436, 373, 319, Cell{4, 2}},
      {"ENTER, lower half", 680, 436, 373, 397, Cell{4, 2}},
      {"ENTER, where other columns have a gap", 680, 436, 373, 360, Cell{4, 2}},
      {"beside ENTER at the same height: a gap", 680, 436, 439, 360, std::nullopt},
      {"a key's top-left corner belongs to it", 680, 436, 14, 138, Cell{9, 0}},
      {"a key's last pixel belongs to it", 680, 436, 71, 187, Cell{9, 0}},
      {"just right of a key", 680, 436, 72, 163, std::nullopt},
      {"just below a key", 680, 436, 43, 188, std::nullopt},
      {"between two columns", 680, 436, 76, 163, std::nullopt},
      {"the f label above seven", 680, 436, 439, 128, std::nullopt},
      {"the display", 680, 436, 300, 50, std::nullopt},
      {"left of the window", 680, 436, -1, 163, std::nullopt},
      {"right of the window", 680, 436, 700, 163, std::nullopt},
      {"above the window", 680, 436, 43, -10, std::nullopt},
      {"below the window", 680, 436, 43, 500, std::nullopt},
      // Twice the size: everything scales.
      {"square root at scale 2", 1360, 872, 86, 326, Cell{9, 0}},
      {"ENTER lower half at scale 2", 1360, 872, 746, 794, Cell{4, 2}},
      {"between two columns at scale 2", 1360, 872, 152, 326, std::nullopt},
      // Too wide a window: the face is centred, the sides stay empty.
      {"square root in a wide window", 1080, 436, 243, 163, Cell{9, 0}},
      {"the empty side of a wide window", 1080, 436, 43, 163, std::nullopt},
      // Too tall a window: the face is centred vertically.
      {"square root in a tall window", 680, 836, 43, 363, Cell{9, 0}},
      {"the empty top of a tall window", 680, 836, 43, 163, std::nullopt},
      // A minimised window has no face.
      {"an empty window", 0, 0, 0, 0, std::nullopt},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Hit(c.windowWidth, c.windowHeight, c.x, c.y), c.cell);
  }
}

// Drawing and hit testing must agree on where a key is. Two of the windows do not have the
// proportions of the face and give uneven scales, 500 / 680 and 517 / 436, so rounding and
// centring both come into play.
TEST(FaceGeometry, TheCentreOfEveryKeyHitsThatKeyAtEverySize) {
  const std::pair<int, int> windows[] = {{680, 436}, {1360, 872}, {500, 900}, {1023, 517}};
  for (const auto& [width, height] : windows) {
    const FaceTransform transform(width, height);
    for (const KeyCellId cell : FaceKeys()) {
      SCOPED_TRACE(::testing::Message()
                   << width << "x" << height << " cell " << cell.column << "," << cell.row);
      // The body can be dereferenced because each listed key has one, which the next test checks.
      const FaceRect r = transform.ToWindow(*KeyBody(cell.column, cell.row));
      // The centre keeps a rounding of one pixel at the edges from mattering. For ENTER it lies at
      // the height where the other columns have their gap.
      const std::optional<KeyCellId> hit = HitTest(transform, r.x + r.w / 2, r.y + r.h / 2);
      // Ends the test on a miss, so the empty result is not read below.
      ASSERT_TRUE(hit.has_value());
      EXPECT_EQ(hit->column, cell.column);
      EXPECT_EQ(hit->row, cell.row);
    }
  }
}

// Ten columns of four rows make 40 cells, and ENTER takes two of them, which leaves 39 keys. The
// set has the same size as the list only if no cell is listed twice.
TEST(FaceGeometry, TheFaceHasThirtyNineDistinctKeysInTenColumns) {
  std::set<std::pair<int, int>> seen;
  for (const KeyCellId cell : FaceKeys()) {
    EXPECT_GE(cell.column, 0);
    EXPECT_LE(cell.column, 9);
    EXPECT_TRUE(KeyBody(cell.column, cell.row).has_value());
    seen.insert({cell.column, cell.row});
  }
  EXPECT_EQ(FaceKeys().size(), 39u);
  EXPECT_EQ(seen.size(), 39u);
  EXPECT_EQ(seen.count({4, 3}), 0u) << "ENTER is listed once, by its upper cell";
}

// A body starts at x = 14 + 66 × (9 - column) and y = 138 + 78 × row, so column 0, row 3 gives
// 608, 372. Both ENTER cells yield one body, 78 + 50 = 128 high. A cell outside the ten columns
// and four rows has none.
TEST(FaceGeometry, KeyBodies) {
  const struct {
    int column, row;
    std::optional<FaceRect> body;
  } cases[] = {
      {9, 0, FaceRect{14, 138, 58, 50}},
      {0, 0, FaceRect{608, 138, 58, 50}},
      {0, 3, FaceRect{608, 372, 58, 50}},
      {4, 2, FaceRect{344, 294, 58, 128}},
      {4, 3, FaceRect{344, 294, 58, 128}},
      {10, 0, std::nullopt},
      {10, 1, std::nullopt},
      {-1, 0, std::nullopt},
      {0, 4, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.column << "," << c.row);
    EXPECT_EQ(KeyBody(c.column, c.row), c.body);
  }
}

TEST(FaceGeometry, LabelAreasStayWithTheirKey) {
  const FaceRect body{14, 138, 58, 50};
  const FaceRect f = FLabelArea(body);
  const FaceRect primary = PrimaryLabelArea(body);
  const FaceRect g = GLabelArea(body);
  // The area ends at 137, its bottom edge not included, so one unit stays clear above the key.
  EXPECT_EQ(f.y + f.h, body.y - 1) << "the f label sits just above the key";
  // The key of the row above would start at 138 - 78 = 60 and end at 110; the label has to fit
  // between that and this key.
  EXPECT_GT(f.y, 138 - 78 + 50) << "and below the key of the row above";
  EXPECT_LT(f.w, 66) << "and no wider than one column";
  EXPECT_TRUE(body.Contains(primary.x, primary.y));
  // One is subtracted because x + w and y + h are the first positions outside the area.
  EXPECT_TRUE(body.Contains(g.x + g.w - 1, g.y + g.h - 1));
  EXPECT_LE(primary.y + primary.h, g.y) << "the primary and g labels do not overlap";
}

// The two ENTER cells are the same key in either order. Other cells match only themselves:
// swapping column and row does not match, and neither does the key above ENTER.
TEST(FaceGeometry, SameFaceKey) {
  EXPECT_TRUE(SameFaceKey({4, 2}, {4, 3}));
  EXPECT_TRUE(SameFaceKey({4, 3}, {4, 2}));
  EXPECT_TRUE(SameFaceKey({0, 1}, {0, 1}));
  EXPECT_FALSE(SameFaceKey({0, 1}, {1, 0}));
  EXPECT_FALSE(SameFaceKey({4, 1}, {4, 2}));
}

// Both cells of ENTER must give the same labels. The f, g and ON keys carry no shifted functions,
// so those labels are empty, and only f and g have a tint of their own.
TEST(FaceGeometry, FaceLabelsReadAsAPersonReadsThem) {
  const struct {
    int column, row;
    const char* primary;
    const char* f;
    const char* g;
    KeyTint tint;
  } cases[] = {
      {0, 0, "÷", "Solve", "x≤y", KeyTint::Plain},
      {4, 2, "ENTER", "RAN#", "LST x", KeyTint::Plain},
      {4, 3, "ENTER", "RAN#", "LST x", KeyTint::Plain},
      {5, 3, "RCL", "USER", "MEM", KeyTint::Plain},
      {6, 3, "STO", "FRAC", "INT", KeyTint::Plain},
      {8, 3, "f", "", "", KeyTint::Gold},
      {7, 3, "g", "", "", KeyTint::Blue},
      {9, 3, "ON", "", "", KeyTint::Plain},
      {9, 0, "√x", "A", "x²", KeyTint::Plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.column << "," << c.row);
    const KeyFaceLabels labels = FaceLabelsOf({c.column, c.row});
    EXPECT_EQ(labels.primary, c.primary);
    EXPECT_EQ(labels.f, c.f);
    EXPECT_EQ(labels.g, c.g);
    EXPECT_EQ(labels.tint, c.tint);
  }
}

// From left to right come the main text, the exponent and the stack window, all inside the
// display. The two texts must also end above the annunciator strip.
TEST(FaceGeometry, DisplayTextsStayInsideTheDisplayAndApart) {
  for (const bool stackWindowShown : {false, true}) {
    SCOPED_TRACE(stackWindowShown ? "stack window shown" : "no stack window");
    const DisplayLayout d = LayoutDisplay(stackWindowShown);
    const FaceRect boxes[] = {d.mainText, d.exponent};
    for (const FaceRect& b : boxes) {
      EXPECT_GE(b.x, kDisplayRect.x);
      EXPECT_LE(b.x + b.w, kDisplayRect.x + kDisplayRect.w);
      EXPECT_GE(b.y, kDisplayRect.y);
      EXPECT_LE(b.y + b.h, kAnnunciatorStrip.y);
    }
    // Equality is allowed: the right edge is not part of a box, so two boxes may touch without
    // sharing a pixel.
    EXPECT_LE(d.mainText.x + d.mainText.w, d.exponent.x);
    if (stackWindowShown) {
      EXPECT_LE(d.exponent.x + d.exponent.w, d.stackWindow.x);
      EXPECT_LE(d.stackWindow.x + d.stackWindow.w, kDisplayRect.x + kDisplayRect.w);
    } else {
      // Without a stack window its area is empty, not merely unused.
      EXPECT_EQ(d.stackWindow, FaceRect{});
    }
  }
}

}  // namespace
}  // namespace quillix::testing
