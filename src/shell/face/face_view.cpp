/*
 * Holds the pictures and fonts of the current layout and combines them with the machine state to
 * paint the face. Relayout takes over a new layout and reloads everything that depends on it;
 * Paint first lets FollowZoom renew outdated pictures, then copies the face or the window
 * background and writes the screen's texts over it. Pressed keys and the focus ring are drawn over
 * the painted face, and a released key is restored from the face picture held here.
 */
#include "shell/face/face_view.h"

#include "core/screens.h"
#include "shell/face/default_skin.h"
#include "shell/face/information_screens.h"
#include "shell/face/layout.h"

namespace quillix {
namespace {

constexpr Colour kFocusRingColour = RgbColour(255, 255, 255);
constexpr Colour kFocusRingInnerColour = RgbColour(0, 0, 0);

// A rectangle's outline `width` pixels wide, inside the rectangle.
void DrawFrame(Canvas& c, const Rect& r, int width, Colour colour) {
  c.FillRectangle(Rect{r.x, r.y, r.w, width}, colour);
  c.FillRectangle(Rect{r.x, r.y + r.h - width, r.w, width}, colour);
  c.FillRectangle(Rect{r.x, r.y, width, r.h}, colour);
  c.FillRectangle(Rect{r.x + r.w - width, r.y, width, r.h}, colour);
}

}  // namespace

// There is no canvas yet, so no picture is loaded here; that waits for Relayout or the first
// Paint. The layout is set before the fonts because their size and turn depend on it.
FaceView::FaceView(Screen screen, UserSkin skin) : screen_(screen), skin_(std::move(skin)) {
  frame_.scale = screen_.scale;
  frame_.layout = LayoutFor(screen_, kLayoutPortrait);
  fonts_ = CreateFonts(frame_.layout, frame_.scale);
  windowScreens_ = DrawWindowScreen;
}

// The default is painted on demand, so a picture supplied by the user skin costs no painting.
Picture FaceView::SkinPicture(int id, const std::function<Picture()>& paintDefault) const {
  if (const Picture* own = skin_.Find(id)) return *own;
  return paintDefault();
}

void FaceView::Relayout(Canvas& c, const MachineState& m) {
  frame_.layout = m.Work.LayoutType;
  fonts_ = CreateFonts(frame_.layout, frame_.scale);
  // The canvas has to know the turn before the pictures are loaded, since the defaults are painted
  // through it.
  c.TurnPicturesPainted(HalfTurned(frame_.layout));
  LoadFace(c, m.Mode.SkinVariant, frame_.layout, m.Mode.BrightnessOffset);
  LoadWindowBackground(c, frame_.layout);
  // Noting the zoom keeps the next Paint from loading the same pictures again.
  paintedZoom_ = c.Zoom();
}

bool FaceView::LoadFace(Canvas& c, int variant, int layout, int brightness) {
  Picture face =
      SkinPicture(FacePictureId(layout), [&] { return PaintDefaultFace(c, layout, frame_.scale); });
  // An empty picture leaves the previous face, variant and brightness in place, so the view can go
  // on drawing the old one.
  if (face.Empty()) return false;
  // Brightness is applied to the newly fetched picture, before it replaces the face, not to the
  // face already held.
  ApplyBrightness(face, brightness);
  face_ = std::move(face);
  variant_ = variant;
  brightness_ = brightness;
  return true;
}

void FaceView::LoadWindowBackground(Canvas& c, int layout) {
  background_ = SkinPicture(BackgroundPictureId(layout),
                            [&] { return PaintDefaultBackground(c, layout, frame_.scale); });
}

void FaceView::FollowZoom(Canvas& c) {
  // An empty face counts as outdated even at the same zoom, so a failed load is tried again at the
  // next Paint.
  if (c.Zoom() == paintedZoom_ && !face_.Empty()) return;
  c.TurnPicturesPainted(HalfTurned(frame_.layout));
  LoadFace(c, variant_, frame_.layout, brightness_);
  LoadWindowBackground(c, frame_.layout);
  paintedZoom_ = c.Zoom();
}

void FaceView::Paint(Canvas& c, const MachineState& m) {
  FollowZoom(c);
  // The picture covers the whole face, so it must come before the texts of DrawScreen.
  DrawFace(c, frame_, m.Work.ScreenState == kCalculatorScreen ? face_ : background_);
  DrawScreen(c, m);
}

void FaceView::DrawScreen(Canvas& c, const MachineState& m) {
  if (m.Work.ScreenState == kCalculatorScreen) {
    DrawCalculatorScreen(c, frame_, fonts_, m);
  } else if (windowScreens_) {
    windowScreens_(c, *this, m);
  }
}

// Cells without a place in the current layout are ignored, here and in the two methods below. The
// key image is fetched anew at each press.
void FaceView::DrawKeyPressed(Canvas& c, KeyCellId cell) {
  const std::optional<KeyPlace> place = KeyGeometry(frame_.layout, cell);
  if (!place) return;
  const Picture key = SkinPicture(
      place->pictureId, [&] { return PaintDefaultKeyImage(c, frame_.layout, cell, frame_.scale); });
  DrawKeyImage(c, frame_, key, place->rect.Scaled(frame_.scale));
}

void FaceView::DrawKeyReleased(Canvas& c, KeyCellId cell) {
  const std::optional<KeyPlace> place = KeyGeometry(frame_.layout, cell);
  if (!place) return;
  const Rect r = place->rect.Scaled(frame_.scale);
  // The same rectangle is target and source; RestoreKeyArea finds the opposite region itself when
  // the layout is half turned. This also removes a focus ring, which lies wholly inside the key's
  // rectangle.
  RestoreKeyArea(c, frame_, face_, Point{r.x, r.y}, r);
}

void FaceView::DrawFocusRing(Canvas& c, KeyCellId cell) {
  const std::optional<KeyPlace> place = KeyGeometry(frame_.layout, cell);
  if (!place) return;
  // Two rings, light outside and dark inside, so that the ring shows on the
  // dark keys, the gold one and the blue one alike.
  const int s = frame_.scale;
  const Rect r = place->rect.Scaled(s);
  DrawFrame(c, r, 2 * s, kFocusRingColour);
  // The inner ring starts where the outer one ends: at scale 1 a key of 40 by 30 gets a light ring
  // 2 pixels wide, then a dark one of 1 pixel around 36 by 26.
  DrawFrame(c, Rect{r.x + 2 * s, r.y + 2 * s, r.w - 4 * s, r.h - 4 * s}, s, kFocusRingInnerColour);
}

}  // namespace quillix
