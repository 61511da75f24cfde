/*
 * Computes where the display texts, the keys and their labels lie on the fixed grid of face units,
 * and maps that grid to window pixels. Key bodies are the base: the label areas are derived from a
 * body, and HitTest sends the body of each key through FaceTransform::ToWindow to find the one
 * under a point. Drawing that uses the same transform therefore agrees with the hit test to the
 * pixel. The tables are constants, and a transform does not change once built, so a resized window
 * needs a new one.
 */
#include "shell/face/face_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/keytable.h"

namespace quillix {
namespace {

// The keyboard: ten columns of keys, the key table's column 0 on the right.
constexpr int kKeyboardColumns = 10;
// The ten columns fill the width evenly: 14 + 9 * 66 + 58 = 666, which leaves 14 units on the
// right as well.
constexpr int kKeyboardLeft = 14;
constexpr int kColumnPitch = 66;
constexpr int kKeyWidth = 58;
// Each row is an f-label strip followed by the key itself.
constexpr int kFirstKeyTop = 138;
// Between two rows 78 - 50 = 28 units stay free, enough for the f label of 17 above the lower key.
constexpr int kRowPitch = 78;
constexpr int kKeyHeight = 50;
constexpr int kFLabelHeight = 17;
// The two labels on the key use up its height exactly: 2 + 30 + 16 + 2 = 50. Enlarging one of them
// makes them overlap unless the key grows too.
constexpr int kPrimaryLabelHeight = 30;
constexpr int kGLabelHeight = 16;
constexpr int kLabelInset = 2;
// An f label may run a little wider than its key, never into the next one.
constexpr int kFLabelOverhang = 3;

constexpr bool IsEnterCell(KeyCellId cell) {
  return cell == kEnterCell || cell == kEnterLowerCell;
}

constexpr std::array<KeyCellId, 39> MakeFaceKeys() {
  std::array<KeyCellId, 39> keys{};
  std::size_t n = 0;
  for (int row = 0; row < kKeyRows; ++row) {
    // Column 0 is on the right, so counting down lists the keys from left to right.
    for (int column = kKeyboardColumns - 1; column >= 0; --column) {
      // Leaving out the lower ENTER cell is what brings the count to 39. An extra cell would write
      // past the array, which the compiler rejects because kFaceKeys is constexpr.
      if (KeyCellId{column, row} == kEnterLowerCell) continue;
      keys[n++] = KeyCellId{column, row};
    }
  }
  return keys;
}

constexpr std::array<KeyCellId, 39> kFaceKeys = MakeFaceKeys();

// Column 9 starts at x 14 and column 0 at 14 + 66 * 9 = 608. The range is not tested here; KeyBody
// does that first.
FaceRect CellBody(int column, int row) {
  const int gridColumn = kKeyboardColumns - 1 - column;
  return FaceRect{kKeyboardLeft + kColumnPitch * gridColumn, kFirstKeyTop + kRowPitch * row,
                  kKeyWidth, kKeyHeight};
}

}  // namespace

DisplayLayout LayoutDisplay(bool stackWindowShown) {
  if (stackWindowShown) {
    // The number ends at 376, the exponent runs from 386 to 460 and the stack window from 466 to
    // 616, inside the display's right edge at 620.
    return DisplayLayout{{76, 20, 300, 58}, {386, 22, 74, 34}, {466, 20, 150, 60}};
  }
  return DisplayLayout{{80, 20, 370, 58}, {460, 22, 90, 34}, {}};
}

FaceRect AnnunciatorBox(Annunciator which) {
  struct Span {
    int left;
    int width;
  };
  // In the order of the enumeration.
  constexpr Span kSpans[] = {{80, 90},   {175, 12}, {187, 24}, {213, 80},
                             {294, 120}, {416, 76}, {493, 36}, {531, 60}};
  // The enumerator is the index, so a change to the order of Annunciator must be made in the table
  // too.
  const Span s = kSpans[static_cast<int>(which)];
  return FaceRect{s.left, kAnnunciatorStrip.y, s.width, kAnnunciatorStrip.h};
}

std::span<const KeyCellId> FaceKeys() {
  return kFaceKeys;
}

std::optional<FaceRect> KeyBody(int column, int row) {
  if (column < 0 || column >= kKeyboardColumns || row < 0 || row >= kKeyRows) return std::nullopt;
  if (IsEnterCell({column, row})) {
    // The tall key reaches from the top of the upper cell to the bottom of the lower one,
    // including the gap: 78 + 50 = 128 units for adjacent rows.
    const FaceRect top = CellBody(kEnterCell.column, kEnterCell.row);
    const FaceRect bottom = CellBody(kEnterLowerCell.column, kEnterLowerCell.row);
    return FaceRect{top.x, top.y, top.w, bottom.y + bottom.h - top.y};
  }
  return CellBody(column, row);
}

// Neighbouring keys are 8 units apart; with 3 units of overhang on each side, 2 remain between
// their labels.
FaceRect FLabelArea(const FaceRect& body) {
  return FaceRect{body.x - kFLabelOverhang, body.y - kFLabelHeight - 1,
                  body.w + 2 * kFLabelOverhang, kFLabelHeight};
}

FaceRect PrimaryLabelArea(const FaceRect& body) {
  return FaceRect{body.x + kLabelInset, body.y + kLabelInset, body.w - 2 * kLabelInset,
                  kPrimaryLabelHeight};
}

FaceRect GLabelArea(const FaceRect& body) {
  return FaceRect{body.x + kLabelInset, body.y + body.h - kGLabelHeight - kLabelInset,
                  body.w - 2 * kLabelInset, kGLabelHeight};
}

bool SameFaceKey(KeyCellId a, KeyCellId b) {
  return a == b || (IsEnterCell(a) && IsEnterCell(b));
}

KeyFaceLabels FaceLabelsOf(KeyCellId cell) {
  if (cell == kFCell) return KeyFaceLabels{"f", "", "", KeyTint::Gold};
  if (cell == kGCell) return KeyFaceLabels{"g", "", "", KeyTint::Blue};
  if (cell == kOnCell) return KeyFaceLabels{"ON", "", "", KeyTint::Plain};
  const KeyCell& key = KeyAt(cell);
  if (cell == kRclCell) {
    return KeyFaceLabels{key.labels[kFLabel], key.labels[kPrimaryLabel], key.labels[kGLabel],
                         KeyTint::Plain};
  }
  return KeyFaceLabels{key.labels[kPrimaryLabel], key.labels[kFLabel], key.labels[kGLabel],
                       KeyTint::Plain};
}

// The tighter direction decides: a window of 1360 by 1000 allows 2.0 and about 2.29, so the scale
// is 2.0 and 64 pixels stay empty above and below. The offsets use scale_, which must stay
// declared before them. A negative size gives scale 0.
FaceTransform::FaceTransform(int windowWidth, int windowHeight)
    : scale_(std::max(0.0, std::min(static_cast<double>(windowWidth) / kFaceWidth,
                                    static_cast<double>(windowHeight) / kFaceHeight))),
      offsetX_((windowWidth - kFaceWidth * scale_) / 2.0),
      offsetY_((windowHeight - kFaceHeight * scale_) / 2.0) {}

FaceRect FaceTransform::ToWindow(const FaceRect& r) const {
  // Both edges are rounded, so neighbouring rectangles share their borders
  // exactly and a point belongs to at most one of them.
  const int left = static_cast<int>(std::lround(offsetX_ + r.x * scale_));
  const int top = static_cast<int>(std::lround(offsetY_ + r.y * scale_));
  // Edges at 1.5, 3 and 4.5 become 2, 3 and 5, giving widths of 1 and 2 with no gap; rounding the
  // widths themselves could open one.
  const int right = static_cast<int>(std::lround(offsetX_ + (r.x + r.w) * scale_));
  const int bottom = static_cast<int>(std::lround(offsetY_ + (r.y + r.h) * scale_));
  return FaceRect{left, top, right - left, bottom - top};
}

int FaceTransform::Pixels(double faceUnits) const {
  return std::max(1, static_cast<int>(std::lround(faceUnits * scale_)));
}

std::optional<KeyCellId> HitTest(const FaceTransform& transform, int x, int y) {
  for (const KeyCellId cell : FaceKeys()) {
    // KeyBody has a value for every cell in FaceKeys, so it is dereferenced directly. A hit on the
    // lower half of ENTER returns the upper cell, and at scale 0 the rectangles are empty and
    // nothing is hit.
    if (transform.ToWindow(*KeyBody(cell.column, cell.row)).Contains(x, y)) return cell;
  }
  return std::nullopt;
}

}  // namespace quillix
