/*
 * Draws the calculator face and what changes on it through a canvas, in screen pixels. The
 * positions of the texts and LCD areas come unscaled from the geometry functions and are
 * multiplied by the frame's scale just before each call, while key rectangles arrive already
 * scaled. DrawCalculatorScreen runs the display, the annunciators and the stack window in that
 * order; the first two clear their own area before writing, the stack window clears nothing and
 * relies on going last. Nothing is remembered between calls: each drawing follows from the frame,
 * the fonts and the machine state passed in.
 */
#include "shell/face/face_drawing.h"

#include "core/display.h"
#include "core/prefix.h"
#include "core/screens.h"

namespace quillix {
namespace {

constexpr int kDisplayFontHeight = 24;
constexpr int kSquareDisplayFontHeight = 20;
constexpr int kCompactDisplayFontHeight = 19;
constexpr int kLabelFontHeight = 9;
constexpr int kStackLineWidth = 6;

// Degrees for the fonts. The two turned layouts are half a turn apart, and DrawCentredText depends
// on these directions when it picks the starting point of a text.
int TextTurn(int layout) {
  if (layout == kLayoutTurned) return 90;
  if (layout == kLayoutTurnedBack) return 270;
  return 0;
}

// The mask keeps the low 24 bits, so a stored 0xFF102030 is drawn as 0x102030.
Colour ModeColour(const MachineState& m, DisplayColourSlot slot) {
  return static_cast<Colour>(m.Mode.DisplayColours[slot]) & 0xFFFFFFu;
}

Point Scaled(Point p, int s) {
  return {p.x * s, p.y * s};
}

Edges Scaled(const Edges& e, int s) {
  return {e.left * s, e.top * s, e.right * s, e.bottom * s};
}

// Opaque text paints its own background in the LCD colour, which hides what stood directly under
// it but not what lies beyond its end.
TextStyle OnLcd(const Font& font, Colour colour) {
  TextStyle style;
  style.font = font;
  style.colour = colour;
  style.opaque = true;
  style.background = kLcdColour;
  return style;
}

bool ComplexMode(const MachineState& m) {
  return FlagSet(m, kFlagComplex);
}

// Layout 0 leaves the right of its strip to the stack window.
bool CompactAnnunciators(const MachineState& m, int layout) {
  // Program mode and complex mode also keep StackWindowDrawn from drawing, so in these modes the
  // strip has its full width again.
  return layout == kLayoutPortrait && m.Mode.StackWindowShown && !m.Work.ProgramMode &&
         !ComplexMode(m);
}

size_t CharacterCount(std::string_view text) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: a two-byte character such as
  // C3 97 counts once.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

FaceFonts CreateFonts(int layout, int scale) {
  const int turn = TextTurn(layout);
  // Just the large display font depends on the layout's shape; at scale 2 it is 40 pixels high on
  // the square layout and 48 elsewhere.
  const int display = layout == kLayoutSquare ? kSquareDisplayFontHeight : kDisplayFontHeight;
  FaceFonts fonts;
  fonts.display = Font{FontRole::Display, display * scale, true, false, turn};
  fonts.compactDisplay =
      Font{FontRole::CompactDisplay, kCompactDisplayFontHeight * scale, true, false, turn};
  fonts.label = Font{FontRole::Label, kLabelFontHeight * scale, false, false, turn};
  return fonts;
}

void DrawFace(Canvas& c, const FaceFrame& f, const Picture& picture) {
  const FaceSize size = FaceSizeOf(f.layout);
  const Rect region{0, 0, size.width * f.scale, size.height * f.scale};
  c.DrawPicture(picture, region, region, PictureCopy{HalfTurned(f.layout), false});
}

void DrawKeyImage(Canvas& c, const FaceFrame& f, const Picture& key, const Rect& target) {
  c.DrawPicture(key, Rect{0, 0, key.width, key.height}, target,
                PictureCopy{HalfTurned(f.layout), true});
}

void RestoreKeyArea(Canvas& c, const FaceFrame& f, const Picture& face, Point to,
                    const Rect& from) {
  Rect source = from;
  if (HalfTurned(f.layout)) {
    // The face is shown turned: the region comes from the opposite corner.
    const FaceSize size = FaceSizeOf(f.layout);
    // The far edge of the target becomes the near edge of the source: on a face 300 pixels wide, a
    // key at x 20 with width 40 is copied from 300 - 20 - 40 = 240.
    source.x = size.width * f.scale - from.x - from.w;
    source.y = size.height * f.scale - from.y - from.h;
  }
  c.DrawPicture(face, source, Rect{to.x, to.y, from.w, from.h},
                PictureCopy{HalfTurned(f.layout), false});
}

void FillRectangle(Canvas& c, const Edges& e, Colour colour) {
  c.FillRectangle(e.AsRect(), colour);
}

// One coordinate of the given point is replaced by the centred one, the other is kept. The style's
// font must already be turned for the layout, since it is measured and drawn as it is.
void DrawCentredText(Canvas& c, const FaceFrame& f, Point at, std::string_view text,
                     const TextStyle& style) {
  const int w = c.MeasureText(text, style.font);
  const FaceSize size = FaceSizeOf(f.layout);
  const int across = size.width * f.scale;
  const int along = size.height * f.scale;
  Point origin = at;
  switch (f.layout) {
    case kLayoutTurned:
      // Text turned by 90 degrees runs upwards, so it starts at the lower end: 100 pixels of text
      // on a length of 400 start at y 250 and end at 150. Turned back, the same text starts at 150
      // and runs down to 250.
      origin.y = (w + along) / 2;
      break;
    case kLayoutTurnedBack:
      origin.y = (along - w) / 2;
      break;
    default:
      origin.x = (across - w) / 2;
      break;
  }
  c.DrawText(origin, text, style);
}

// Program mode and the line preview take the compact font even without the stack window; complex
// mode cancels just the stack window's reason for it.
bool CompactDisplayShown(const MachineState& m) {
  return m.Work.ProgramMode || m.Work.LinePreviewShown ||
         (m.Mode.StackWindowShown && !ComplexMode(m));
}

bool StackWindowDrawn(const MachineState& m, int layout) {
  // The last term tests that the layout has a place for the window. DrawStackWindow dereferences
  // that place without a further test, so this condition must stay here.
  return m.Mode.StackWindowShown && m.Work.ScreenState == kCalculatorScreen && !ComplexMode(m) &&
         !m.Work.ProgramMode && !m.Work.LinePreviewShown && StackWindowOrigin(layout);
}

void DrawDisplay(Canvas& c, const FaceFrame& f, const FaceFonts& fonts, const MachineState& m) {
  const DisplayGeometry g = ComputeDisplayGeometry(f.layout, m.Mode.StackWindowShown != 0);
  // The whole area is cleared first, because a shorter new number would leave the last digits of a
  // longer old one standing.
  FillRectangle(c, Scaled(g.display, f.scale), kLcdColour);
  const Font& font = CompactDisplayShown(m) ? fonts.compactDisplay : fonts.display;
  const Colour colour =
      ModeColour(m, FlagSet(m, kFlagOverflow) ? kOverflowTextColour : kDisplayTextColour);
  const TextStyle style = OnLcd(font, colour);
  if (!m.Display.Text.empty()) c.DrawText(Scaled(g.text, f.scale), m.Display.Text, style);
  if (!m.Display.ExponentText.empty()) {
    c.DrawText(Scaled(g.exponent, f.scale), m.Display.ExponentText, style);
  }
}

void DrawAnnunciators(Canvas& c, const FaceFrame& f, const FaceFonts& fonts,
                      const MachineState& m) {
  const AnnunciatorGeometry& g = ComputeAnnunciatorGeometry(f.layout);
  const bool compact = CompactAnnunciators(m, f.layout);
  FillRectangle(c, Scaled(g.strip, f.scale), kLcdColour);
  const TextStyle plain = OnLcd(fonts.label, ModeColour(m, kAnnunciatorColour));
  const TextStyle marked = OnLcd(fonts.label, ModeColour(m, kIndicatorColour));
  const auto write = [&](Point at, std::string_view text, const TextStyle& style) {
    if (!text.empty()) c.DrawText(Scaled(at, f.scale), text, style);
  };
  const int prefix = m.Mode.PrefixState;
  // The range test protects the table lookup from a prefix state outside 0 to kPrefixStates - 1.
  // While a program runs, the prefix annunciators stay blank.
  if (!m.Work.ProgramRunning && prefix >= 0 && prefix < kPrefixStates) {
    const PrefixAnnunciator& a = PrefixAnnunciators(prefix);
    write(g.f, a.f, plain);
    write(g.g, a.g, plain);
    write(g.word1, a.word1, plain);
    if (!compact) write(g.word2, a.word2, plain);
  }
  // In the compact strip the angle mode moves into the place of the second word, which is why that
  // word is left out above; otherwise the two would overwrite each other. An angle mode other than
  // RAD or GRAD writes nothing.
  const Point angle = compact ? g.word2 : g.angle;
  if (m.Mode.AngleMode == kAngleRad) write(angle, "RAD", plain);
  if (m.Mode.AngleMode == kAngleGrad) write(angle, "GRAD", plain);
  if (!compact && m.Work.ProgramMode) write(g.program, "PRGM", plain);
  if (!compact && ComplexMode(m)) write(g.complex, "C", marked);
  if (m.Mode.UserMode) write(g.user, "USER", marked);
}

void DrawStackWindow(Canvas& c, const FaceFrame& f, const FaceFonts& fonts, const MachineState& m) {
  if (!StackWindowDrawn(m, f.layout)) return;
  const Point origin = *StackWindowOrigin(f.layout);
  const TextStyle style = OnLcd(fonts.label, ModeColour(m, kStackWindowColour));
  const Value* levels[] = {&m.T, &m.Z, &m.Y};
  for (int line = 0; line < 3; ++line) {
    const Point at = StackLineOrigin(f.layout, origin, line);
    c.DrawText(Scaled(at, f.scale), FormatStackLine(m, *levels[line]), style);
  }
}

void DrawCalculatorScreen(Canvas& c, const FaceFrame& f, const FaceFonts& fonts,
                          const MachineState& m) {
  DrawDisplay(c, f, fonts, m);
  DrawAnnunciators(c, f, fonts, m);
  DrawStackWindow(c, f, fonts, m);
}

std::string FormatStackLine(const MachineState& m, const Value& level) {
  const FormattedText text = FormatValue(level, CurrentFormat(m), m.Matrices);
  std::string line = text.text;
  const size_t characters = CharacterCount(line);
  // Padding goes by characters, not bytes, so that the exponents line up: "-2.50" gets one blank
  // here and the separating one below. A longer number is not cut, and the comparison also keeps
  // the unsigned subtraction from wrapping.
  if (characters < kStackLineWidth) line.append(kStackLineWidth - characters, ' ');
  return line + " " + text.exponent;
}

}  // namespace quillix
