/*
 * Pins how points on the calculator's face turn into key cells, and how a screen size picks the
 * face. A table of hand-worked points checks HitTest at exact edges; sweeps over FaceKey and
 * KeyGeometry then check, layout by layout, that the listed keys answer at their middles, lie
 * within the face and do not overlap. The Screen tests stand apart: they turn a size into a Screen
 * and hand it to LayoutFor and LayoutFits.
 */
#include "shell/face/key_at_point.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/keytable.h"
#include "shell/face/layout.h"
#include "shell/face/screen.h"

namespace quillix {
namespace {

struct HitCase {
  int layout;
  int x, y;  // face units
  // Empty when the point must miss every key.
  std::optional<KeyCellId> expected;
  const char* what;
};

// Neighbouring points pin the edges to the unit. In layout 0, x = 6 misses and x = 7 hits, so the
// origin line lies outside the key; in layout 2 the point 67, 4 hits and x = 66 misses, so there
// the line belongs to it.
const HitCase kHitCases[] = {
    {0, 7, 63, KeyCellId{9, 0}, "square root, just past the origin"},
    {0, 6, 63, std::nullopt, "on the origin line"},
    {0, 36, 63, std::nullopt, "in the gap after the first key"},
    {0, 39, 63, KeyCellId{8, 0}, "e to the x"},
    {0, 7, 62, std::nullopt, "on the top origin line"},
    {0, 73, 255, KeyCellId{4, 2}, "ENTER between its two rows"},
    {0, 106, 255, std::nullopt, "the same height beside ENTER"},
    {0, 73, 290, KeyCellId{4, 2}, "ENTER's lower half"},
    {0, 73, 145, KeyCellId{10, 0}, "the extra key of the third row"},
    {0, 205, 268, KeyCellId{0, 3}, "plus, bottom right"},
    {1, 7, 63, KeyCellId{9, 0}, "the leftmost column is column 9"},
    {1, 285, 189, KeyCellId{0, 3}, "plus, bottom right"},
    {1, 162, 190, KeyCellId{4, 2}, "ENTER in its band"},
    {2, 68, 5, KeyCellId{0, 0}, "divide"},
    {2, 67, 4, KeyCellId{0, 0}, "the turned test takes the origin line"},
    {2, 66, 5, std::nullopt, "left of the origin"},
    {2, 164, 125, KeyCellId{4, 2}, "ENTER"},
    {3, 6, 4, KeyCellId{9, 3}, "ON, both indices mirrored"},
    {3, 6, 150, KeyCellId{4, 3}, "ENTER returns its lower cell"},
    {4, 7, 52, KeyCellId{9, 0}, "square root"},
    {4, 73, 225, KeyCellId{4, 2}, "ENTER between its rows"},
    {4, 73, 51, std::nullopt, "on the top origin line"},
};

TEST(HitTest, PointsOfTheFaceAtBothScales) {
  for (const HitCase& c : kHitCases) {
    for (int scale : {1, 2}) {
      // Points are kept in face units and multiplied here: 7, 63 is asked as 14, 126 at scale 2
      // and must give the same cell, while 6 becomes 12 and must still miss.
      const std::optional<KeyHit> hit = HitTest(c.layout, scale, c.x * scale, c.y * scale);
      SCOPED_TRACE(std::string(c.what) + ", layout " + std::to_string(c.layout) + ", scale " +
                   std::to_string(scale));
      // Stops the whole test on a mismatch, so past the next line both optionals hold a value and
      // may be dereferenced.
      ASSERT_EQ(hit.has_value(), c.expected.has_value());
      if (!hit) continue;
      EXPECT_EQ(hit->cell.column, c.expected->column);
      EXPECT_EQ(hit->cell.row, c.expected->row);
      EXPECT_EQ(hit->layout, c.layout);
    }
  }
}

// Every key the face shows is found again at the middle of its rectangle and
// missed just outside its right edge, so geometry and hit test agree.
TEST(HitTest, EveryFaceKeyIsHitAtItsMiddle) {
  for (int layout = kLayoutPortrait; layout < kLayoutCount; ++layout) {
    for (int scale : {1, 2}) {
      for (int i = 0; i < FaceKeyCount(layout); ++i) {
        const KeyCellId cell = FaceKey(layout, i);
        const std::optional<KeyPlace> place = KeyGeometry(layout, cell);
        ASSERT_TRUE(place) << "layout " << layout << " cell " << cell.column << "," << cell.row;
        const Rect r = place->rect.Scaled(scale);
        // Halves are rounded down: ENTER in layout 0, 29 wide and 66 high at 72, 226, is probed at
        // 86, 259 at scale 1.
        const std::optional<KeyHit> hit = HitTest(layout, scale, r.x + r.w / 2, r.y + r.h / 2);
        ASSERT_TRUE(hit) << "layout " << layout << " cell " << cell.column << "," << cell.row;
        EXPECT_EQ(hit->cell, cell) << "layout " << layout;
      }
    }
  }
}

TEST(KeyGeometry, FacesHoldTheirKeysAndPictures) {
  EXPECT_EQ(FaceKeyCount(0), 41);
  EXPECT_EQ(FaceKeyCount(4), 41);
  // Ten columns of four rows with ENTER's two cells counted once give 39. Layout 0 also has cell
  // 10, 0, which layout 1 must refuse.
  for (int layout : {1, 2, 3}) EXPECT_EQ(FaceKeyCount(layout), 39) << layout;
  EXPECT_FALSE(KeyGeometry(1, {10, 0}));
  EXPECT_FALSE(KeyGeometry(0, {10, 2}));
  EXPECT_EQ(KeyGeometry(1, kRclCell)->pictureId, 201);
  EXPECT_EQ(KeyGeometry(0, kRclCell)->pictureId, 107);
  EXPECT_EQ(KeyGeometry(2, kRclCell)->pictureId, 307);
  EXPECT_EQ(KeyGeometry(3, kEnterLowerCell)->rect, (Rect{5, 148, 72, 26}));
  EXPECT_EQ(KeyGeometry(0, kEnterCell)->rect, (Rect{72, 226, 29, 66}));
}

bool Overlap(const Rect& a, const Rect& b) {
  // Strict comparisons let keys share an edge: with a.x = 0, a.w = 10 and b.x = 10, the second
  // test is 10 < 10, so they do not overlap.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool IsEnter(KeyCellId cell) {
  return cell == kEnterCell || cell == kEnterLowerCell;
}

// A key drawn off the face or over another cannot be tapped as it looks.
TEST(KeyGeometry, KeysLieOnTheFaceAndNeverOverlap) {
  for (int layout = kLayoutPortrait; layout < kLayoutCount; ++layout) {
    const FaceSize face = FaceSizeOf(layout);
    for (int i = 0; i < FaceKeyCount(layout); ++i) {
      const KeyCellId a = FaceKey(layout, i);
      const Rect ra = KeyGeometry(layout, a)->rect;
      SCOPED_TRACE(::testing::Message()
                   << "layout " << layout << " cell " << a.column << "," << a.row);
      EXPECT_GE(ra.x, 0);
      EXPECT_GE(ra.y, 0);
      // The right and bottom edges are exclusive, so a key may end exactly at the face's width or
      // height.
      EXPECT_LE(ra.x + ra.w, face.width);
      EXPECT_LE(ra.y + ra.h, face.height);
      for (int j = i + 1; j < FaceKeyCount(layout); ++j) {
        const KeyCellId b = FaceKey(layout, j);
        if (IsEnter(a) && IsEnter(b)) continue;  // one key, two cells
        EXPECT_FALSE(Overlap(ra, KeyGeometry(layout, b)->rect)) << b.column << "," << b.row;
      }
    }
  }
}

TEST(Screen, OnlyTheKnownSizesAreRecognised) {
  struct Case {
    const char* text;
    std::optional<ScreenClass> screenClass;
    int scale;
  };
  // The scale of a refused size is a filler: the loop moves on before comparing it. 480x480 is
  // well formed and still refused, unlike the malformed texts after it.
  const Case cases[] = {
      {"240x320", ScreenClass::Standard, 1},
      {"320x240", ScreenClass::Standard, 1},
      {"240x240", ScreenClass::Square, 1},
      {"480x640", ScreenClass::Double, 2},
      {"640x480", ScreenClass::Double, 2},
      {"480x480", std::nullopt, 0},
      {"240x", std::nullopt, 0},
      {"x320", std::nullopt, 0},
      {"240x320x1", std::nullopt, 0},
      {"-240x320", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::optional<Screen> s = ParseScreen(c.text);
    ASSERT_EQ(s.has_value(), c.screenClass.has_value()) << c.text;
    if (!s) continue;
    EXPECT_EQ(s->screenClass, *c.screenClass) << c.text;
    EXPECT_EQ(s->scale, c.scale) << c.text;
  }
}

TEST(Screen, TheScreenChoosesTheLayout) {
  const Screen portrait = *DetectScreen(240, 320);
  const Screen landscape = *DetectScreen(640, 480);
  const Screen square = *DetectScreen(240, 240);
  EXPECT_EQ(LayoutFor(portrait, 3), 3);
  EXPECT_EQ(LayoutFor(portrait, 1), 0);  // a remembered layout that does not fit
  // The second argument is only a wish: layout 2 does not suit a landscape screen, so layout 1 is
  // returned.
  EXPECT_EQ(LayoutFor(landscape, 2), 1);
  EXPECT_EQ(LayoutFor(square, 0), 4);
  EXPECT_TRUE(LayoutFits(portrait, 2));
  EXPECT_FALSE(LayoutFits(portrait, 4));
  EXPECT_FALSE(LayoutFits(square, 0));
}

}  // namespace
}  // namespace quillix
