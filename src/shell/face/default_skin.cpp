/*
 * Draws the built-in look of the calculator, with no image files: the whole face, the display
 * background and the pressed image of a single key. Each is painted inside a callback given to the
 * canvas's PaintPicture, in screen pixels, which are face units times the scale. Keys are laid out
 * as if upright, and KeyFrame maps them onto the face, so the same painting code serves the turned
 * layout. PaintKeyCap draws both the keys on the face and the pressed images, which keeps the two
 * aligned.
 */
#include "shell/face/default_skin.h"

#include <algorithm>
#include <cmath>

#include "core/keytable.h"
#include "shell/face/face_drawing.h"

namespace quillix {
namespace {

constexpr Colour kBodyColour = RgbColour(46, 44, 42);
constexpr Colour kBezelColour = RgbColour(22, 21, 20);
constexpr Colour kBezelEdgeColour = RgbColour(74, 71, 67);
constexpr Colour kFLabelColour = RgbColour(232, 180, 66);
constexpr Colour kGLabelColour = RgbColour(122, 180, 255);
constexpr Colour kNameColour = RgbColour(150, 144, 136);
constexpr Colour kBackgroundEdgeColour = RgbColour(196, 190, 170);

// The colours are laid over one another: the edge fills the whole key, the front covers all but a
// rim of it, and the top covers all but the front strip.
struct KeyColours {
  Colour edge;
  Colour top;
  Colour front;
  Colour label;
};

constexpr KeyColours kPlainKey{RgbColour(16, 16, 18), RgbColour(82, 82, 88), RgbColour(56, 56, 61),
                               RgbColour(246, 246, 246)};
constexpr KeyColours kGoldKey{RgbColour(16, 16, 18), RgbColour(222, 170, 60),
                              RgbColour(186, 140, 44), RgbColour(28, 24, 18)};
constexpr KeyColours kBlueKey{RgbColour(16, 16, 18), RgbColour(66, 130, 210),
                              RgbColour(48, 102, 172), RgbColour(250, 250, 250)};
// Darkens the top and front of a pressed key: a plain key's red of 82 becomes 55.
constexpr double kPressedShade = 0.68;

// Sizes in face units of one layout's keys and labels.
struct KeyStyle {
  int frontDepth;  // the front edge, where the g label is printed
  // Heights may be fractions because they are rounded only after scaling: 9.5 gives 10 pixels at
  // scale 1 and 19 at scale 2.
  double primaryHeight;
  double shiftedHeight;  // the f and g labels
  int fBand;             // room above the key for its f label
  int overhang;          // how far an f label may run past the key's sides
};

KeyStyle StyleOf(int layout) {
  switch (layout) {
    case kLayoutLandscape:
      return {9, 10, 8, 11, 1};
    case kLayoutSquare:
      return {8, 9.5, 7, 9, 1};
    case kLayoutTurned:
    case kLayoutTurnedBack:
      return {9, 10, 8, 11, 1};
    default:
      return {9, 10.5, 8, 11, 2};
  }
}

// A key seen upright, in screen pixels: u runs along its text, v from its
// top toward its front edge. On the turned face the key's top points left
// and its text runs upward.
class KeyFrame {
 public:
  KeyFrame(const Rect& key, bool turned) : key_(key), turned_(turned) {}

  // Length runs along the text, so on the turned face it is the key's height on the screen, and
  // Depth is its width.
  int Length() const { return turned_ ? key_.h : key_.w; }
  int Depth() const { return turned_ ? key_.w : key_.h; }
  bool Turned() const { return turned_; }

  // On the turned face u grows upward, so the far end, u + du, gives the rectangle's top. For a
  // key at (100, 50), 20 wide and 30 high, ToFace(2, 3, 10, 5) is the rectangle at (103, 68), 5
  // wide and 10 high.
  Rect ToFace(int u, int v, int du, int dv) const {
    if (!turned_) return {key_.x + u, key_.y + v, du, dv};
    return {key_.x + v, key_.y + key_.h - u - du, dv, du};
  }
  Point TextOrigin(int u, int v) const {
    if (!turned_) return {key_.x + u, key_.y + v};
    // No length is taken off here, unlike in ToFace, because text turned by 90 runs upward from
    // its origin. For the key in the example above, (2, 3) gives (103, 78), the bottom of that
    // rectangle.
    return {key_.x + v, key_.y + key_.h - u};
  }

 private:
  Rect key_;
  bool turned_;
};

// At least one pixel, so that a thin border or margin does not vanish at a small scale.
int Pixels(double units, int scale) {
  return std::max(1, static_cast<int>(std::lround(units * scale)));
}

// Writes a text centred in a band of the key's frame, smaller when it would
// not fit along the band.
void LabelInBand(Canvas& c, const KeyFrame& k, Rect band, std::string_view text, int height,
                 bool bold, Colour colour) {
  if (text.empty()) return;
  // The height is that of the whole character cell, which is what the centring across the band
  // below relies on.
  Font font{FontRole::Label, height, true, bold, k.Turned() ? 90 : 0};
  int width = c.MeasureText(text, font);
  // Shrinks a pixel at a time and measures again, since width need not follow height evenly. It
  // stops at 5 pixels; a text still too wide then gets a negative offset and sticks out at both
  // ends of the band.
  while (width > band.w && font.height > 5) {
    --font.height;
    width = c.MeasureText(text, font);
  }
  // A text 30 wide in a band that starts at 3 and is 40 wide starts at 8.
  const int u = band.x + (band.w - width) / 2;
  const int v = band.y + (band.h - font.height) / 2;
  TextStyle style;
  style.font = font;
  style.colour = colour;
  c.DrawText(k.TextOrigin(u, v), text, style);
}

const KeyColours& ColoursOf(KeyCellId cell) {
  if (cell == kFCell) return kGoldKey;
  if (cell == kGCell) return kBlueKey;
  return kPlainKey;
}

// Fractions are cut off, not rounded. The factor must lie between 0 and 1 to keep each part within
// 0 to 255.
Colour Shaded(Colour c, double factor) {
  return RgbColour(static_cast<int>(RedOf(c) * factor), static_cast<int>(GreenOf(c) * factor),
                   static_cast<int>(BlueOf(c) * factor));
}

// The key itself: its rounded edge, its top with the key's own label and
// its front edge with the g label.
void PaintKeyCap(Canvas& c, const KeyFrame& k, const KeyStyle& style, int scale, KeyCellId cell,
                 bool pressed) {
  const KeyColours& base = ColoursOf(cell);
  const double shade = pressed ? kPressedShade : 1.0;
  // The edge keeps its colour when pressed, so the outline stays put. The label is darkened less
  // than the top, 246 to 209 on a plain key, and so still stands out.
  const KeyColours colours{base.edge, Shaded(base.top, shade), Shaded(base.front, shade),
                           Shaded(base.label, pressed ? 0.85 : 1.0)};
  const int radius = Pixels(2, scale);
  const int edge = std::max(1, scale);
  const int front = Pixels(style.frontDepth, scale);
  const int length = k.Length();
  const int depth = k.Depth();
  // The order matters from here on: each shape hides the middle of the one before it, and the
  // labels come last.
  c.FillRoundedRectangle(k.ToFace(0, 0, length, depth), radius, colours.edge);
  c.FillRoundedRectangle(k.ToFace(edge, edge, length - 2 * edge, depth - 2 * edge), radius,
                         colours.front);
  // The depth of the top. At scale 1, a key 30 deep with a front of 9 and an edge of 1 gets a top
  // of 20, from 1 to 21; the front shows from 21 to 29, and the last pixel is the edge.
  const int top = depth - front - edge;
  c.FillRoundedRectangle(k.ToFace(edge, edge, length - 2 * edge, top), radius, colours.top);
  const FaceLabels labels = FaceLabelsOf(cell);
  const int inset = edge + Pixels(1, scale);
  LabelInBand(c, k, Rect{inset, edge, length - 2 * inset, top}, labels.primary,
              Pixels(style.primaryHeight, scale), true, colours.label);
  LabelInBand(c, k, Rect{inset, depth - front - edge / 2, length - 2 * inset, front}, labels.g,
              Pixels(style.shiftedHeight, scale), false,
              pressed ? Shaded(kGLabelColour, 0.8) : kGLabelColour);
}

void PaintFLabel(Canvas& c, const KeyFrame& k, const KeyStyle& style, int scale, KeyCellId cell) {
  const int band = Pixels(style.fBand, scale);
  const int overhang = Pixels(style.overhang, scale);
  // The negative v puts the band before the key's top: above it on an upright face, to its left on
  // the turned one. With an overhang of 2, a key 30 long has a band of 34 starting at -2. As it
  // lies outside the key's rectangle, the f label belongs to the face and is not part of a pressed
  // key's image.
  LabelInBand(c, k, Rect{-overhang, -band, k.Length() + 2 * overhang, band}, FaceLabelsOf(cell).f,
              Pixels(style.shiftedHeight, scale), false, kFLabelColour);
}

// The bezel that frames the display and annunciator strip.
void PaintBezel(Canvas& c, int layout, int scale) {
  const DisplayGeometry g = ComputeDisplayGeometry(layout == kLayoutTurnedBack ? 2 : layout, false);
  const Rect display = g.display.AsRect().Scaled(scale);
  const int margin = Pixels(3, scale);
  const Rect outer{display.x - margin, display.y - margin, display.w + 2 * margin,
                   display.h + 2 * margin};
  // Painted from the outside in: the lighter rim, the dark bezel one scaled unit inside it, then
  // the display area in the LCD colour.
  c.FillRoundedRectangle(outer, Pixels(3, scale), kBezelEdgeColour);
  c.FillRoundedRectangle(
      Rect{outer.x + scale, outer.y + scale, outer.w - 2 * scale, outer.h - 2 * scale},
      Pixels(3, scale), kBezelColour);
  FillRectangle(c, Edges{display.x, display.y, display.x + display.w, display.y + display.h},
                kLcdColour);
}

// The maker's line: the name in the free corner below the display.
void PaintName(Canvas& c, int layout, int scale) {
  Font font{FontRole::Label, Pixels(7, scale), true, true, layout == kLayoutTurned ? 90 : 0};
  TextStyle style;
  style.font = font;
  style.colour = kNameColour;
  constexpr std::string_view kName = "QUILLIX";
  const int w = c.MeasureText(kName, font);
  switch (layout) {
    case kLayoutTurned:
      // The text runs upward from its origin, so starting half its width below 276 centres it
      // there.
      c.DrawText(Point{Pixels(45, scale), Pixels(276, scale) + w / 2}, kName, style);
      break;
    case kLayoutLandscape:
      // Ends at 300 whatever the width: at scale 1, a name 40 wide starts at 260.
      c.DrawText(Point{Pixels(300, scale) - w, Pixels(46, scale)}, kName, style);
      break;
    default:
      break;  // the portrait faces have no room to spare
  }
}

void PaintFaceOn(Canvas& c, int layout, int scale) {
  const FaceSize size = FaceSizeOf(layout);
  // The body colour covers the whole picture, so it has to go down before everything else.
  c.FillRectangle(Rect{0, 0, size.width * scale, size.height * scale}, kBodyColour);
  PaintBezel(c, layout, scale);
  PaintName(c, layout, scale);
  const KeyStyle style = StyleOf(layout);
  const bool turned = TextTurned(layout);
  for (int i = 0; i < FaceKeyCount(layout); ++i) {
    const KeyCellId cell = FaceKey(layout, i);
    // The place is used without a test, so each cell that FaceKey gives must have a place in this
    // layout's KeyGeometry.
    const KeyFrame k(KeyGeometry(layout, cell)->rect.Scaled(scale), turned);
    PaintFLabel(c, k, style, scale, cell);
    PaintKeyCap(c, k, style, scale, cell, false);
  }
}

}  // namespace

// The three texts must stay in this order, main label, f and g, to land in the matching members of
// FaceLabels.
FaceLabels FaceLabelsOf(KeyCellId cell) {
  const KeyLabels& labels = LabelsAt(cell);
  return {labels.printed[kPrimaryLabel], labels.printed[kFLabel], labels.printed[kGLabel]};
}

// The turned-back layout gets the same picture, under the same id, as the turned one; turning it
// by half a turn is left to whoever draws it. The callback holds references to this function's
// locals, so PaintPicture has to run it before returning.
Picture PaintDefaultFace(Canvas& c, int layout, int scale) {
  const int painted = layout == kLayoutTurnedBack ? kLayoutTurned : layout;
  const FaceSize size = FaceSizeOf(painted);
  return c.PaintPicture(FacePictureId(painted), size.width * scale, size.height * scale,
                        [&](Canvas& picture) { PaintFaceOn(picture, painted, scale); });
}

Picture PaintDefaultBackground(Canvas& c, int layout, int scale) {
  const int painted = layout == kLayoutTurnedBack ? kLayoutTurned : layout;
  const FaceSize size = FaceSizeOf(painted);
  const Rect whole{0, 0, size.width * scale, size.height * scale};
  return c.PaintPicture(BackgroundPictureId(painted), whole.w, whole.h, [&](Canvas& picture) {
    picture.FillRectangle(whole, kBackgroundEdgeColour);
    // The second rectangle is inset by the border on all four sides, so a frame of the edge colour
    // is left, 4 pixels wide at scale 2.
    const int border = Pixels(2, scale);
    picture.FillRectangle(Rect{border, border, whole.w - 2 * border, whole.h - 2 * border},
                          kLcdColour);
  });
}

Picture PaintDefaultKeyImage(Canvas& c, int layout, KeyCellId cell, int scale) {
  const int painted = layout == kLayoutTurnedBack ? kLayoutTurned : layout;
  const std::optional<KeyPlace> place = KeyGeometry(painted, cell);
  // A cell with no key on this layout gives an empty picture, and nothing is painted.
  if (!place) return {};
  const Rect r = place->rect.Scaled(scale);
  return c.PaintPicture(place->pictureId, r.w, r.h, [&](Canvas& picture) {
    // The cap's rounded corners leave some of the rectangle uncovered. Filled with the transparent
    // colour, those pixels are skipped when the picture is copied with leaveOutRed, and the face
    // shows through.
    picture.FillRectangle(Rect{0, 0, r.w, r.h}, kKeyTransparentColour);
    // The picture starts at the key's own corner, so the frame sits at the origin here and not at
    // the key's place on the face.
    const KeyFrame k(Rect{0, 0, r.w, r.h}, TextTurned(painted));
    PaintKeyCap(picture, k, StyleOf(painted), scale, cell, true);
  });
}

}  // namespace quillix
