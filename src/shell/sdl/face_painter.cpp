/*
 * Repaints the complete calculator from a MachineState on each call to Paint, from back to front:
 * window background, face and keys, display, annunciators and stack window, then a single present.
 * Positions are worked out in face units, and FaceTransform turns them into window pixels just
 * before drawing; rectangles go through Fill and texts through the TextPainter. The face and key
 * colours are shifted by the state's brightness offset, while the display's text colours come from
 * its mode block. No copy of the state is kept, so a change becomes visible at the next Paint.
 */
#include "shell/sdl/face_painter.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/display.h"
#include "core/prefix.h"

namespace quillix {
namespace {

constexpr SDL_Color kWindowColour{16, 16, 18, 255};
constexpr SDL_Color kFaceColour{44, 41, 38, 255};
constexpr SDL_Color kBezelColour{22, 21, 20, 255};
constexpr SDL_Color kLcdColour{255, 251, 231, 255};
constexpr SDL_Color kFLabelColour{226, 176, 64, 255};
constexpr SDL_Color kGLabelColour{120, 176, 255, 255};

// One key's palette: edge is the one-pixel rim, top the upper surface, front the strip below it,
// label the primary text and gLabel the text on the front. The f label has no entry because
// PaintKey draws it in kFLabelColour whatever the key's tint.
struct KeyColours {
  SDL_Color edge;
  SDL_Color top;
  SDL_Color front;
  SDL_Color label;
  SDL_Color gLabel;
};

constexpr KeyColours kPlainKey{
    {18, 18, 20, 255}, {78, 78, 84, 255}, {54, 54, 59, 255}, {242, 242, 242, 255}, kGLabelColour};
constexpr KeyColours kGoldKey{
    {18, 18, 20, 255}, {214, 164, 58, 255}, {182, 136, 42, 255}, {30, 26, 20, 255}, kGLabelColour};
constexpr KeyColours kBlueKey{{18, 18, 20, 255},
                              {62, 124, 202, 255},
                              {46, 98, 166, 255},
                              {250, 250, 250, 255},
                              kGLabelColour};

// The five colours of the mode block, by slot.
constexpr int kDigitsColour = 0;
constexpr int kAnnunciatorColour = 1;
constexpr int kIndicatorColour = 2;  // USER and C
constexpr int kOverflowDigitsColour = 3;
constexpr int kStackWindowColour = 4;

// Face units: sizes of the printed texts.
constexpr double kPrimaryLabelSize = 16;
constexpr double kPrefixKeyLabelSize = 20;
constexpr double kSmallLabelSize = 11;
constexpr double kDisplaySize = 40;
constexpr double kCompactDisplaySize = 32;
constexpr double kExponentSize = 26;
constexpr double kCompactExponentSize = 22;
constexpr double kAnnunciatorSize = 11;
constexpr double kStackLineSize = 12;
constexpr int kDisplayBezel = 6;
// The front edge of a key, where its g label is printed.
constexpr int kKeyFrontHeight = 20;
// Factor applied to the colours of a pressed key: at brightness 0 a byte of 78 becomes 48.
constexpr double kPressedShade = 0.62;

// Saturates instead of wrapping: 250 + 10 gives 255, where the bare cast to a byte would give 4.
std::uint8_t Clamp(int value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The brightness control shifts every colour byte of the face alike.
SDL_Color Brightened(SDL_Color c, int offset) {
  return SDL_Color{Clamp(c.r + offset), Clamp(c.g + offset), Clamp(c.b + offset), c.a};
}

// Scales the three colour bytes, dropping fractions, and keeps alpha. The factor must lie between
// 0 and 1, because the product is not clamped.
SDL_Color Shaded(SDL_Color c, double factor) {
  return SDL_Color{static_cast<std::uint8_t>(c.r * factor), static_cast<std::uint8_t>(c.g * factor),
                   static_cast<std::uint8_t>(c.b * factor), c.a};
}

// The mode block keeps colours as 0x00BBGGRR.
SDL_Color FromModeColour(std::int32_t bgr) {
  // The lowest byte is red, so 0x00E7FBFF gives red 255, green 251, blue 231. The top byte is
  // ignored and the result is opaque.
  return SDL_Color{static_cast<std::uint8_t>(bgr & 0xFF),
                   static_cast<std::uint8_t>((bgr >> 8) & 0xFF),
                   static_cast<std::uint8_t>((bgr >> 16) & 0xFF), 255};
}

// Takes the same width off all four sides: 40 by 30 inset by 1 is 38 by 28. A tiny rectangle can
// end up with a size of zero or less, which Fill skips.
FaceRect Inset(const FaceRect& r, int pixels) {
  return FaceRect{r.x + pixels, r.y + pixels, r.w - 2 * pixels, r.h - 2 * pixels};
}

FaceRect Lowered(FaceRect r, int pixels) {
  r.y += pixels;
  return r;
}

const KeyColours& ColoursOf(KeyTint tint) {
  switch (tint) {
    case KeyTint::Gold:
      return kGoldKey;
    case KeyTint::Blue:
      return kBlueKey;
    case KeyTint::Plain:
      break;
  }
  // Plain, like a value that matches no case, ends here with the plain palette.
  return kPlainKey;
}

// Brightness is applied before the pressed shade, and the order shows once a byte saturates: 242
// with an offset of 40 clamps to 255 and shades to 158, while shading first would give 150 + 40 =
// 190.
KeyColours Adjusted(const KeyColours& c, int brightness, bool pressed) {
  const double shade = pressed ? kPressedShade : 1.0;
  const auto adjust = [&](SDL_Color colour) {
    return Shaded(Brightened(colour, brightness), shade);
  };
  return KeyColours{adjust(c.edge), adjust(c.top), adjust(c.front), adjust(c.label),
                    adjust(c.gLabel)};
}

// Whenever StackWindowVisible holds, this holds too, so the digits shrink beside the stack window.
// Program mode also asks for the small size, although the stack window is hidden then.
bool UsesCompactDisplay(const MachineState& m) {
  return m.Work.ProgramMode || (m.Mode.StackWindowShown && !FlagSet(m, kFlagComplex));
}

// The setting alone does not show the window: the complex flag or program mode hides it while
// StackWindowShown stays set.
bool StackWindowVisible(const MachineState& m) {
  return m.Mode.StackWindowShown && !FlagSet(m, kFlagComplex) && !m.Work.ProgramMode;
}

// One stack level as the stack window writes it: the number in at least six
// characters, a blank, the exponent.
std::string StackLine(const MachineState& m, const Value& level) {
  const FormattedText f = FormatValue(level, CurrentFormat(m), m.Matrices);
  std::string line = f.text;
  // This only pads and never cuts: "1.5" gets three blanks, and a longer number stays whole.
  if (line.size() < 6) line.resize(6, ' ');
  return line + " " + f.exponent;
}

}  // namespace

// The order matters: PaintFace fills the bezel across the whole display area, so PaintDisplay must
// follow it, and PaintDisplay's own background fill must come before the texts written on top of
// it.
void FacePainter::Paint(const MachineState& m, const FaceTransform& transform) {
  SDL_SetRenderDrawColor(renderer_, kWindowColour.r, kWindowColour.g, kWindowColour.b, 255);
  SDL_RenderClear(renderer_);
  PaintFace(m, transform);
  PaintDisplay(m, transform);
  PaintAnnunciators(m, transform);
  PaintStackWindow(m, transform);
  SDL_RenderPresent(renderer_);
}

void FacePainter::Fill(const FaceRect& pixels, SDL_Color colour) {
  // Scaling or Inset can leave a rectangle without area, and there is nothing to draw then.
  if (pixels.w <= 0 || pixels.h <= 0) return;
  SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
  const SDL_Rect rect{pixels.x, pixels.y, pixels.w, pixels.h};
  SDL_RenderFillRect(renderer_, &rect);
}

void FacePainter::PaintFace(const MachineState& m, const FaceTransform& transform) {
  const int brightness = m.Mode.BrightnessOffset;
  Fill(transform.ToWindow({0, 0, kFaceWidth, kFaceHeight}), Brightened(kFaceColour, brightness));
  // The bezel is one solid rectangle, six face units larger than the display on each side;
  // PaintDisplay later covers its middle.
  const FaceRect bezel{kDisplayRect.x - kDisplayBezel, kDisplayRect.y - kDisplayBezel,
                       kDisplayRect.w + 2 * kDisplayBezel, kDisplayRect.h + 2 * kDisplayBezel};
  Fill(transform.ToWindow(bezel), Brightened(kBezelColour, brightness));
  for (const KeyCellId cell : FaceKeys()) {
    // The cell in Press counts only while its pressed flag is set, so a leftover cell darkens no
    // key.
    const bool pressed = m.Press.pressed && SameFaceKey(m.Press.cell, cell);
    PaintKey(cell, pressed, brightness, transform);
  }
}

void FacePainter::PaintKey(KeyCellId cell, bool pressed, int brightness,
                           const FaceTransform& transform) {
  // The result of KeyBody is dereferenced without a test, so the cell must be one that has a body.
  // PaintFace passes the cells that FaceKeys lists.
  const FaceRect body = *KeyBody(cell.column, cell.row);
  const KeyFaceLabels labels = FaceLabelsOf(cell);
  const KeyColours colours = Adjusted(ColoursOf(labels.tint), brightness, pressed);
  const FaceRect front{body.x, body.y + body.h - kKeyFrontHeight, body.w, kKeyFrontHeight};
  const FaceRect bodyPixels = transform.ToWindow(body);
  const FaceRect frontPixels = transform.ToWindow(front);

  // The key is built by overpainting: the whole body in the edge colour, everything but a
  // one-pixel rim in the front colour, then the upper part in the top colour.
  Fill(bodyPixels, colours.edge);
  Fill(Inset(bodyPixels, 1), colours.front);
  FaceRect top = Inset(bodyPixels, 1);
  // The height is taken from the converted front rectangle, not scaled separately, so top and
  // front meet without a gap or overlap whatever the rounding.
  top.h = frontPixels.y - top.y;
  Fill(top, colours.top);

  // A pressed key sinks by a pixel, its labels with it.
  const int sink = pressed ? 1 : 0;
  // A tinted key has its larger label centred in the whole area above the front; a plain key uses
  // PrimaryLabelArea.
  const bool prefixKey = labels.tint != KeyTint::Plain;
  const double primarySize = prefixKey ? kPrefixKeyLabelSize : kPrimaryLabelSize;
  const FaceRect primaryArea = prefixKey
                                   ? FaceRect{body.x, body.y, body.w, body.h - kKeyFrontHeight}
                                   : PrimaryLabelArea(body);
  text_.Draw(labels.primary,
             {Weight::Bold, transform.Pixels(primarySize), colours.label, Align::Centre},
             Lowered(transform.ToWindow(primaryArea), sink));
  text_.Draw(labels.g,
             {Weight::Regular, transform.Pixels(kSmallLabelSize), colours.gLabel, Align::Centre},
             Lowered(transform.ToWindow(GLabelArea(body)), sink));
  // The f label gets neither the sink nor the pressed shade, so it stays put while the key moves.
  text_.Draw(labels.f,
             {Weight::Regular, transform.Pixels(kSmallLabelSize),
              Brightened(kFLabelColour, brightness), Align::Centre},
             transform.ToWindow(FLabelArea(body)));
}

void FacePainter::PaintDisplay(const MachineState& m, const FaceTransform& transform) {
  // The display background ignores the brightness offset, unlike the bezel around it.
  Fill(transform.ToWindow(kDisplayRect), kLcdColour);
  const DisplayLayout layout = LayoutDisplay(m.Mode.StackWindowShown != 0);
  const bool compact = UsesCompactDisplay(m);
  // The overflow flag changes the colour of both the number and its exponent, since they share
  // this slot.
  const int colourSlot = FlagSet(m, kFlagOverflow) ? kOverflowDigitsColour : kDigitsColour;
  const SDL_Color colour = FromModeColour(m.Mode.DisplayColours[colourSlot]);
  text_.Draw(m.Display.Text,
             {Weight::Regular, transform.Pixels(compact ? kCompactDisplaySize : kDisplaySize),
              colour, Align::Left},
             transform.ToWindow(layout.mainText));
  text_.Draw(m.Display.ExponentText,
             {Weight::Regular, transform.Pixels(compact ? kCompactExponentSize : kExponentSize),
              colour, Align::Left},
             transform.ToWindow(layout.exponent));
}

void FacePainter::PaintAnnunciators(const MachineState& m, const FaceTransform& transform) {
  const SDL_Color plain = FromModeColour(m.Mode.DisplayColours[kAnnunciatorColour]);
  const SDL_Color marked = FromModeColour(m.Mode.DisplayColours[kIndicatorColour]);
  // Callers need not test for empty texts, because TextPainter::Draw returns at once for them.
  const auto write = [&](Annunciator where, std::string_view text, SDL_Color colour) {
    text_.Draw(text, {Weight::Regular, transform.Pixels(kAnnunciatorSize), colour, Align::Left},
               transform.ToWindow(AnnunciatorBox(where)));
  };
  // A running program owns the keyboard; its pending prefixes mean nothing to the user.
  const int prefix = m.Mode.PrefixState;
  // The range test guards the lookup: a prefix state outside 0 to kPrefixStates - 1 shows no
  // prefix texts.
  if (!m.Work.ProgramRunning && prefix >= 0 && prefix < kPrefixStates) {
    const PrefixAnnunciator& a = PrefixAnnunciators(prefix);
    write(Annunciator::F, a.f, plain);
    write(Annunciator::G, a.g, plain);
    write(Annunciator::Word1, a.word1, plain);
    write(Annunciator::Word2, a.word2, plain);
  }
  // Both angle words use the same box, and any other angle mode leaves it blank.
  if (m.Mode.AngleMode == kAngleRad) write(Annunciator::Angle, "RAD", plain);
  if (m.Mode.AngleMode == kAngleGrad) write(Annunciator::Angle, "GRAD", plain);
  if (m.Work.ProgramMode) write(Annunciator::Program, "PRGM", plain);
  if (FlagSet(m, kFlagComplex)) write(Annunciator::Complex, "C", marked);
  if (m.Mode.UserMode) write(Annunciator::User, "USER", marked);
}

void FacePainter::PaintStackWindow(const MachineState& m, const FaceTransform& transform) {
  if (!StackWindowVisible(m)) return;
  const FaceRect area = LayoutDisplay(true).stackWindow;
  const TextStyle style{Weight::Regular, transform.Pixels(kStackLineSize),
                        FromModeColour(m.Mode.DisplayColours[kStackWindowColour]), Align::Left};
  // Top to bottom the window shows T, Z and Y.
  const Value* levels[] = {&m.T, &m.Z, &m.Y};
  // Integer division: a height of 50 gives three lines of 16 and leaves 2 units free at the
  // bottom.
  const int lineHeight = area.h / 3;
  for (int i = 0; i < 3; ++i) {
    const FaceRect line{area.x, area.y + i * lineHeight, area.w, lineHeight};
    text_.Draw(StackLine(m, *levels[i]), style, transform.ToWindow(line));
  }
}

}  // namespace quillix
