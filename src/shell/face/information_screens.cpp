/*
 * Draws the memory window and the keystrokes page from positions fixed for each layout, and turns
 * taps on them into screen changes. DrawWindowScreen takes the frame, fonts and banner from the
 * face view and passes them to the screen that is up. Both screens write through ScreenWriter,
 * which swaps the axes for turned layouts, and put the banner on last. Positions stay in face
 * units until they are drawn or hit-tested, when the scale multiplies them. The banner and its tap
 * areas are separate entries of one WindowGeometry row, so moving one means moving the others.
 */
#include "shell/face/information_screens.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/display.h"
#include "core/screens.h"

namespace quillix {
namespace {

// A least width, not a limit: a longer number is kept whole and pushes its exponent to the right.
constexpr int kStackLineWidth = 6;
// Also the distance in Registers from R0 to R.0.
constexpr int kStorageLines = 10;
constexpr Colour kBlack = RgbColour(0, 0, 0);
constexpr Colour kWhite = RgbColour(255, 255, 255);

// Indexed by layout and filled by position, so the values must follow the field order of
// WindowGeometry. Signs carry the direction of the text: turned, the colon of the T line is at y
// 259 - 13 = 246, further up; turned back, the X line is at x 218 - 3 * 12 = 182, further left.
constexpr std::array<WindowGeometry, kLayoutCount> kWindowGeometry{{
    // Portrait.
    {12,
     90,
     {24, 30},
     152,
     {24, 108},
     128,
     13,
     23,
     15,
     24,
     12,
     11,
     {133, 270, 90, 16},
     {180, 270, 225, 284},
     {130, 270, 165, 284}},
    // Landscape.
    {10,
     65,
     {35, 22},
     189,
     {35, 77},
     165,
     13,
     23,
     15,
     24,
     10,
     10,
     {204, 190, 90, 16},
     {250, 190, 298, 208},
     {204, 190, 235, 208}},
    // Turned: the texts run upward, lines follow each other to the right.
    {10,
     70,
     {22, 259},
     105,
     {84, 259},
     129,
     -13,
     -23,
     -15,
     -24,
     12,
     12,
     {214, 26, 16, 90},
     {216, 22, 234, 70},
     {216, 85, 234, 116}},
    // Turned back: the texts run downward, lines follow each other to the left.
    {230,
     170,
     {218, 35},
     189,
     {156, 35},
     165,
     13,
     23,
     15,
     24,
     -12,
     -12,
     {8, 178, 16, 90},
     {6, 224, 24, 272},
     {6, 178, 24, 209}},
    // Square.
    {8,
     73,
     {18, 20},
     120,
     {18, 85},
     120,
     13,
     23,
     15,
     24,
     12,
     12,
     {133, 218, 90, 16},
     {180, 218, 225, 232},
     {130, 218, 165, 232}},
}};

// Keeps the table index in range: an unknown layout is treated as portrait.
int ValidLayout(int layout) {
  return layout >= 0 && layout < kLayoutCount ? layout : kLayoutPortrait;
}

// Left and top edges belong to the area, right and bottom edges do not. The portrait close area at
// scale 2 takes x from 360 to 449 and y from 540 to 567.
bool Inside(const Edges& area, int scale, int x, int y) {
  return x >= area.left * scale && x < area.right * scale && y >= area.top * scale &&
         y < area.bottom * scale;
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. A two-byte
// sign such as ÷ counts once.
std::size_t CharacterCount(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// "%-*s %-s" with width 6: the number left-aligned in six characters, a
// blank, the exponent.
std::string PaddedLine(std::string text, std::string_view exponent) {
  // Padding goes by characters, not bytes, so a sign of several bytes does not pull the exponent
  // to the left. "1.5" gets three blanks and then the separating one. The comparison also keeps
  // the unsigned subtraction from wrapping when the text is longer than the field.
  const std::size_t characters = CharacterCount(text);
  if (characters < kStackLineWidth) text.append(kStackLineWidth - characters, ' ');
  return text + " " + std::string(exponent);
}

// Writes the window screens' texts of one layout: positions in face units
// along a line and from line to line, turned as the layout's texts are.
class ScreenWriter {
 public:
  // The canvas and the frame are held by reference and must outlive the writer.
  ScreenWriter(Canvas& c, const FaceFrame& f, const FaceFonts& fonts)
      : c_(c), f_(f), turned_(TextTurned(f.layout)) {
    plain_.font = fonts.label;
    plain_.colour = kBlack;
    // Copied after the font is set, so titles differ from plain text in colour alone.
    title_ = plain_;
    title_.colour = kTitleColour;
  }

  // The point `along` units along the line that starts `lines` steps after
  // `origin`.
  Point At(Point origin, int along, int lines, int step) const {
    // Turned text runs along y and its lines follow in x. With origin {22, 259}, 13 units back
    // along the line and two steps of 12 give {46, 246}; the table's signs choose the direction,
    // so no layout needs a case of its own.
    if (turned_) return {origin.x + lines * step, origin.y + along};
    return {origin.x + along, origin.y + lines * step};
  }
  // The same line, at a column across it.
  Point Column(Point lineStart, int column) const {
    // The column is a place on the face, not an offset from the line's start: {24, 42} with column
    // 152 becomes {152, 42}.
    if (turned_) return {lineStart.x, column};
    return {column, lineStart.y};
  }

  // Where the line lies across the face: its y upright, its x turned.
  int Across(Point lineStart) const { return turned_ ? lineStart.x : lineStart.y; }

  // The scale is applied here and in Centred, so callers pass face units; a point scaled
  // beforehand would be scaled twice.
  void Text(Point at, std::string_view text) { c_.DrawText(Scaled(at), text, plain_); }
  void Title(int position, std::string_view text) { Centred(position, text, title_); }
  void Centred(int position, std::string_view text) { Centred(position, text, plain_); }

 private:
  Point Scaled(Point p) const { return {p.x * f_.scale, p.y * f_.scale}; }
  // The position fixes the line across the face. The coordinate along the line is passed as 0, the
  // centring being left to DrawCentredText.
  void Centred(int position, std::string_view text, const TextStyle& style) {
    const Point at = turned_ ? Point{position, 0} : Point{0, position};
    DrawCentredText(c_, f_, Scaled(at), text, style);
  }

  Canvas& c_;
  const FaceFrame& f_;
  bool turned_;
  TextStyle plain_;
  TextStyle title_;
};

// A name, its colon and its text, from `start` along the line.
void WriteEntry(ScreenWriter& w, Point start, std::string_view name, std::string_view text,
                int colonOffset, int valueOffset) {
  // Both offsets count from the start of the name, not from the piece before, so colons and values
  // line up whatever the width of the name.
  w.Text(start, name);
  w.Text(w.At(start, colonOffset, 0, 0), ":");
  w.Text(w.At(start, valueOffset, 0, 0), text);
}

// The imaginary part is made a number of its own, so that it is formatted like a real stack level.
std::string ImaginaryLine(const MachineState& m, const Value& level) {
  return FormatStackLine(m, MakeNumber(level.im));
}

// Writes T at the top down to X. Complex mode changes the title and adds the imaginary parts as a
// second column; the real column stays where it is.
void DrawStackPanel(ScreenWriter& w, const WindowGeometry& g, const MachineState& m) {
  const bool complex = FlagSet(m, kFlagComplex);
  w.Title(g.stackTitle, complex ? "MEMORY STACK  (COMPLEX MODE)" : "MEMORY STACK");
  const Value* levels[] = {&m.T, &m.Z, &m.Y, &m.X};
  const char* names[] = {"T", "Z", "Y", "X"};
  for (int line = 0; line < 4; ++line) {
    const Point start = w.At(g.stackOrigin, 0, line, g.stackStep);
    const bool isX = line == 3;
    const std::string real = isX ? DisplayedXLine(m) : FormatStackLine(m, *levels[line]);
    WriteEntry(w, start, names[line], real, g.colonOffset, g.valueOffset);
    // The imaginary part of X comes from the stack level, even while its real line shows the
    // display.
    if (complex) {
      w.Text(w.Column(start, g.imaginaryColumn), ImaginaryLine(m, *levels[line]));
    }
  }
}

// Each pass writes two registers side by side: for i = 3, R3 from Registers[3] and R.3 from
// Registers[13]. The dotted column has its own offsets because its names are one character longer.
void DrawStoragePanel(ScreenWriter& w, const WindowGeometry& g, const MachineState& m) {
  w.Title(g.storageTitle, "DATA STORAGE");
  char name[8];
  for (int i = 0; i < kStorageLines; ++i) {
    const Point start = w.At(g.storageOrigin, 0, i, g.storageStep);
    std::snprintf(name, sizeof name, "R%1d", i);
    WriteEntry(w, start, name, FormatStackLine(m, m.Registers[i]), g.colonOffset, g.valueOffset);
    std::snprintf(name, sizeof name, "R.%1d", i);
    WriteEntry(w, w.Column(start, g.dotColumn), name,
               FormatStackLine(m, m.Registers[kStorageLines + i]), g.dotColonOffset,
               g.dotValueOffset);
  }
  // RI takes the line after R9, one more storage step down: y 108 + 10 * 11 = 218 in portrait. It
  // is centred, so of that line's start only the coordinate across the lines is used.
  const FormattedText ri = FormatValue(m.Registers[kRegisterI], CurrentFormat(m), m.Matrices);
  const Point riLine = w.At(g.storageOrigin, 0, kStorageLines, g.storageStep);
  w.Centred(w.Across(riLine), "RI: " + PaddedLine(ri.text, ri.exponent));
}

// The keystrokes page: the panel, the title's position and the lines.
struct PageLine {
  Point at;
  // A view, not a copy: the text must outlive the page, as the string literals used here do.
  std::string_view text;
};

struct KeystrokesPage {
  Edges panel;
  int title = 0;  // y upright, x turned
  std::vector<PageLine> lines;
};

constexpr std::string_view kHelpLine = "For further details, press F1:";
constexpr std::string_view kHelpLineTwo = "it opens the user guide.";

// Has a y but no x, so it suits upright pages; turned pages use OneLinePerItem.
struct KeystrokePair {
  int y;
  std::string_view heading;
  std::string_view keys;
};

// A heading at (18, y) and its keystrokes indented below it; the help lines
// close the page.
std::vector<PageLine> PairedLines(const std::vector<KeystrokePair>& pairs, int indentStep,
                                  int helpY, int helpTwoY) {
  // In portrait the pair at y 30 puts its heading at {18, 30} and, with an indent step of 10, its
  // keys at {30, 40}. The step must stay below the distance between pairs, or the keys would run
  // into the next heading.
  std::vector<PageLine> lines;
  for (const KeystrokePair& p : pairs) {
    lines.push_back({{18, p.y}, p.heading});
    lines.push_back({{30, p.y + indentStep}, p.keys});
  }
  lines.push_back({{18, helpY}, kHelpLine});
  lines.push_back({{18, helpTwoY}, kHelpLineTwo});
  return lines;
}

// The order matches the points given to OneLinePerItem; the help lines come last and take the two
// points set apart from the rest.
constexpr std::string_view kOneLineTexts[] = {
    "ROTATE SCREEN: key in 15 [RCL] [g] [f]",
    "BRIGHTNESS: key in 15 [RCL] [g] [+] or [-]",
    "EXCHANGE COMMA / PERIOD: key in 15 [RCL] [g] [.]",
    "SHOW/HIDE STACK WINDOW: key in 15 [RCL] [g] [÷]",
    "CALCULATOR RESET: key in 15 [RCL] [g] [ON]",
    "COPY: tap [STO] [g] [Backspace]",
    "PASTE: tap [RCL] [g] [Backspace]",
    kHelpLine,
    kHelpLineTwo,
};

// The number of points decides how many texts are shown. A tenth text would stay undrawn until the
// array is lengthened and each of the three pages that use it gets another point.
std::vector<PageLine> OneLinePerItem(const std::array<Point, 9>& origins) {
  std::vector<PageLine> lines;
  for (std::size_t i = 0; i < origins.size(); ++i) lines.push_back({origins[i], kOneLineTexts[i]});
  return lines;
}

// Panels are left, top, right, bottom in face coordinates for turned layouts too; the title and
// the lines follow the direction of the text. Portrait is the default case.
KeystrokesPage PageOf(int layout) {
  switch (layout) {
    case kLayoutLandscape:
      return {{25, 8, 295, 190},
              12,
              OneLinePerItem({{{30, 30},
                               {30, 45},
                               {30, 60},
                               {30, 75},
                               {30, 90},
                               {30, 105},
                               {30, 120},
                               {30, 170},
                               {30, 180}}})};
    case kLayoutTurned:
      // Lines start near the bottom, at y 265, and run upward; the next item is 15 further in x.
      return {{7, 25, 216, 269},
              12,
              OneLinePerItem({{{30, 265},
                               {45, 265},
                               {60, 265},
                               {75, 265},
                               {90, 265},
                               {105, 265},
                               {120, 265},
                               {180, 265},
                               {190, 265}}})};
    case kLayoutTurnedBack:
      // The mirror of the turned page: the title is at the right, x 228, and items step 15 to the
      // left.
      return {{24, 25, 233, 269},
              228,
              OneLinePerItem({{{210, 29},
                               {195, 29},
                               {180, 29},
                               {165, 29},
                               {150, 29},
                               {135, 29},
                               {120, 29},
                               {70, 29},
                               {60, 29}}})};
    case kLayoutSquare:
      // Shorter than the portrait page: it has no entry for rotation or for the stack window,
      // which StackWindowOrigin gives no place in this layout.
      return {{15, 6, 230, 215},
              10,
              PairedLines({{30, "BRIGHTNESS:", "key in 15 [RCL] [g] [+] or [-]"},
                           {62, "EXCHANGE COMMA / PERIOD:", "key in 15 [RCL] [g] [.]"},
                           {94, "COPY / PASTE:", "tap [STO] [g] [Bkspace] / [RCL] [g] [Bkspace]"},
                           {158, "CALCULATOR RESET:", "key in 15 [RCL] [g] [ON]"}},
                          12, 190, 202)};
    default:
      return {{18, 6, 222, 269},
              10,
              PairedLines({{30, "ROTATE SCREEN:", "key in 15 [RCL] [g] [f]"},
                           {55, "BRIGHTNESS:", "key in 15 [RCL] [g] [+] or [-]"},
                           {80, "EXCHANGE COMMA / PERIOD:", "key in 15 [RCL] [g] [.]"},
                           {105, "SHOW/HIDE STACK WINDOW:", "key in 15 [RCL] [g] [÷]"},
                           {130, "CALCULATOR RESET:", "key in 15 [RCL] [g] [ON]"},
                           {155, "COPY / PASTE:", "tap [STO] [g] [Bkspace] / [RCL] [g] [Bkspace]"}},
                          10, 240, 250)};
  }
}

void DrawBanner(Canvas& c, const FaceFrame& f, const Picture& banner) {
  // Without a picture nothing is drawn, yet the tap areas still answer, since they depend on the
  // geometry alone.
  if (banner.Empty()) return;
  const Rect r = ComputeWindowGeometry(f.layout).banner.Scaled(f.scale);
  DrawKeyImage(c, f, banner, r);
}

// One button of a banner: a rounded plate with its word centred on it.
void PaintButton(Canvas& c, const Rect& plate, std::string_view word, const Font& font) {
  // The corner radius is a third of the shorter side, so upright and turned plates are rounded
  // alike: 14 / 3 = 4 for a plate 29 by 14.
  c.FillRoundedRectangle(plate, plate.h < plate.w ? plate.h / 3 : plate.w / 3, kTitleColour);
  TextStyle style;
  style.font = font;
  style.colour = kWhite;
  const int length = c.MeasureText(word, font);
  // Upward text starts at its lower end, so half the length is added to the middle instead of
  // taken off. On a plate 41 high, a word 25 long starts at 33 and ends at 8, leaving 8 on either
  // side.
  if (font.turn == 90) {
    c.DrawText({plate.x + (plate.w - font.height) / 2 - 1, plate.y + (plate.h + length) / 2}, word,
               style);
  } else {
    c.DrawText({plate.x + (plate.w - length) / 2, plate.y + (plate.h - font.height) / 2 - 1}, word,
               style);
  }
}

}  // namespace

// Returns a row of the constant table, so the reference stays valid for the whole run.
const WindowGeometry& ComputeWindowGeometry(int layout) {
  return kWindowGeometry[ValidLayout(layout)];
}

// Any screen but the keystrokes page gets the memory banner, which lets DrawWindowScreen ask
// before it has checked the screen.
int BannerPictureId(int screen, int layout) {
  const bool turned = TextTurned(layout);
  if (screen == kKeystrokesScreen) return turned ? kKeystrokesBannerTurnedId : kKeystrokesBannerId;
  return turned ? kMemoryBannerTurnedId : kMemoryBannerId;
}

// Width and height grow separately, so a result need not be the size in any one layout: picture
// 101 is 29 by 24 in portrait, 28 by 23 in landscape and 30 by 21 in square, which gives 30 by 24.
// A new id starts from zero.
std::map<int, FaceSize> SkinPictureSizes() {
  std::map<int, FaceSize> sizes;
  const auto cover = [&](int id, int width, int height) {
    FaceSize& size = sizes[id];
    size.width = std::max(size.width, width);
    size.height = std::max(size.height, height);
  };
  for (int layout = kLayoutPortrait; layout <= kLayoutSquare; ++layout) {
    const FaceSize face = FaceSizeOf(layout);
    cover(FacePictureId(layout), face.width, face.height);
    cover(BackgroundPictureId(layout), face.width, face.height);
    for (int i = 0; i < FaceKeyCount(layout); ++i) {
      const std::optional<KeyPlace> key = KeyGeometry(layout, FaceKey(layout, i));
      if (key) cover(key->pictureId, key->rect.w, key->rect.h);
    }
    const Rect banner = ComputeWindowGeometry(layout).banner;
    for (int screen : {kMemoryScreen, kKeystrokesScreen}) {
      cover(BannerPictureId(screen, layout), banner.w, banner.h);
    }
  }
  return sizes;
}

Picture PaintDefaultBanner(Canvas& c, int id, int scale) {
  // The id alone settles the direction and the buttons; layout 2 and layout 3 share the turned
  // ids, so layout 2's font serves both.
  const bool turned = id == kMemoryBannerTurnedId || id == kKeystrokesBannerTurnedId;
  const bool withKeystrokes = id == kMemoryBannerId || id == kMemoryBannerTurnedId;
  const int width = (turned ? 16 : 90) * scale;
  const int height = (turned ? 90 : 16) * scale;
  Font font = CreateFonts(turned ? kLayoutTurned : kLayoutPortrait, scale).label;
  font.bold = true;
  return c.PaintPicture(id, width, height, [&](Canvas& p) {
    // The ground goes down first, so the plates' rounded corners keep the transparent colour.
    p.FillRectangle({0, 0, width, height}, kKeyTransparentColour);
    // Upright: the keystrokes button on the left, CLOSE on the right; turned
    // banners read upward, so CLOSE is at the top.
    const auto plate = [&](int from, int length) {
      // Plates leave one unit free on either side of the 16. Their places must fit the tap areas:
      // in portrait the banner starts at x 133, so CLOSE covers 181 to 222 within the area 180 to
      // 225, and KEYS 134 to 163 within 130 to 165.
      return turned ? Rect{scale, from * scale, 14 * scale, length * scale}
                    : Rect{from * scale, scale, length * scale, 14 * scale};
    };
    if (withKeystrokes) PaintButton(p, plate(turned ? 60 : 1, 29), "KEYS", font);
    PaintButton(p, plate(turned ? 2 : 48, 41), "CLOSE", font);
  });
}

// A tap outside both areas changes nothing. The areas do not overlap in any layout, so the order
// of the tests does not matter.
void MemoryWindowTap(MachineState& m, int layout, int scale, int x, int y) {
  const WindowGeometry& g = ComputeWindowGeometry(layout);
  if (Inside(g.closeArea, scale, x, y)) {
    ShowCalculator(m);
  } else if (Inside(g.keystrokesArea, scale, x, y)) {
    ShowKeystrokesPage(m);
  }
}

// Closing leads to the calculator, not back to the memory window from which the page was opened.
void KeystrokesPageTap(MachineState& m, int layout, int scale, int x, int y) {
  if (Inside(ComputeWindowGeometry(layout).closeArea, scale, x, y)) ShowCalculator(m);
}

void WindowScreenTap(MachineState& m, int layout, int scale, int x, int y) {
  if (m.Work.ScreenState == kMemoryScreen) {
    MemoryWindowTap(m, layout, scale, x, y);
  } else if (m.Work.ScreenState == kKeystrokesScreen) {
    KeystrokesPageTap(m, layout, scale, x, y);
  }
}

// Takes the display's text instead of formatting m.X, and pads it so that its exponent lines up
// like that of RI.
std::string DisplayedXLine(const MachineState& m) {
  return PaddedLine(m.Display.Text, m.Display.ExponentText);
}

// Fills no panel, unlike the keystrokes page, so the window background has to be in place
// beforehand.
void DrawMemoryWindow(Canvas& c, const FaceFrame& f, const FaceFonts& fonts, const MachineState& m,
                      const Picture& banner) {
  ScreenWriter w(c, f, fonts);
  const WindowGeometry& g = ComputeWindowGeometry(f.layout);
  DrawStackPanel(w, g, m);
  DrawStoragePanel(w, g, m);
  DrawBanner(c, f, banner);
}

void DrawKeystrokesPage(Canvas& c, const FaceFrame& f, const FaceFonts& fonts,
                        const Picture& banner) {
  const KeystrokesPage page = PageOf(ValidLayout(f.layout));
  const Edges& p = page.panel;
  // The panel must come before the texts, which it would otherwise cover. Edges become a size
  // here: 18 to 222 is a width of 204 in portrait.
  c.FillRectangle(Rect{p.left, p.top, p.right - p.left, p.bottom - p.top}.Scaled(f.scale),
                  kLcdColour);
  ScreenWriter w(c, f, fonts);
  w.Title(page.title, "QUILLIX SPECIAL KEYSTROKES");
  for (const PageLine& line : page.lines) w.Text(line.at, line.text);
  DrawBanner(c, f, banner);
}

void DrawWindowScreen(Canvas& c, const FaceView& view, const MachineState& m) {
  // A copy that lives to the end of the function, because the screen writer and the banner painter
  // refer to it.
  const FaceFrame f = view.Frame();
  const int screen = m.Work.ScreenState;
  const int id = BannerPictureId(screen, f.layout);
  const Picture banner = view.SkinPicture(id, [&] { return PaintDefaultBanner(c, id, f.scale); });
  // On the calculator face neither branch applies and nothing is drawn.
  if (screen == kMemoryScreen) {
    DrawMemoryWindow(c, f, view.Fonts(), m, banner);
  } else if (screen == kKeystrokesScreen) {
    DrawKeystrokesPage(c, f, view.Fonts(), banner);
  }
}

}  // namespace quillix
