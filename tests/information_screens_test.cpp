// The memory window and the special-keystrokes page: how they open and
// close, where their texts go in each layout (through the recording canvas),
// and that the banners put their buttons over the tap areas.
#include "shell/face/information_screens.h"

#include <string>
#include <vector>

#include "calculator_fixture.h"
#include "core/prefix.h"
#include "core/screens.h"
#include "keys/machine.h"
#include "matrix_helpers.h"
#include "shell/face/face_view.h"
#include "shell/face/layout.h"
#include "recording_canvas.h"

namespace quillix::testing {
namespace {

// Drives the calculator by keys and pen taps to check which screen is up, and draws the memory
// window and the keystrokes page onto a recording canvas to check where each text goes. DrawMemory
// and DrawPage clear the canvas first, so TextAt and AnyTextContains see only the latest drawing,
// and they draw at scale 1, so recorded points are face units. The machine they show is the one
// the fixture's session holds. The tests at the end need no fixture: they match painted banner
// buttons with tap areas and take a FaceView through a change of layout.
class InformationScreenTest : public CalculatorTest {
 protected:
  // Draws the memory window at scale 1 and keeps what was drawn.
  void DrawMemory(int layout) {
    canvas.Clear();
    const FaceFrame f{layout, 1};
    DrawMemoryWindow(canvas, f, CreateFonts(layout, 1), M(), Picture{});
  }
  void DrawPage(int layout) {
    canvas.Clear();
    const FaceFrame f{layout, 1};
    DrawKeystrokesPage(canvas, f, CreateFonts(layout, 1), Picture{});
  }
  // The text drawn at a point, or "" when none.
  std::string TextAt(Point at) {
    // The origin must match exactly, so a text one unit off counts as missing; the first text at
    // the point wins.
    for (const CanvasCall& c : canvas.OnScreen(CanvasCall::Kind::Text)) {
      if (c.origin == at) return c.text;
    }
    return "";
  }
  bool AnyTextContains(std::string_view part) {
    for (const CanvasCall& c : canvas.OnScreen(CanvasCall::Kind::Text)) {
      if (c.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  void UseLayout(int layout) {
    session->SetScreen(ScreenFor(layout));
    M().Work.LayoutType = layout;
  }
  // A point inside an area, in the screen's pixels.
  static std::string PenInside(const Edges& area, int scale) {
    // The edges are face units, so they are scaled first and one pixel is added after: left 10 at
    // scale 2 gives x 21. The area must be more than one pixel wide and high.
    return "pen:" + std::to_string(area.left * scale + 1) + "," +
           std::to_string(area.top * scale + 1);
  }

  RecordingCanvas canvas;
};

TEST_F(InformationScreenTest, TheExtraKeyOpensTheWindowAndTheBannerLeadsOnAndBack) {
  const int scale = ScreenFor(kLayoutPortrait).scale;
  const WindowGeometry& g = ComputeWindowGeometry(kLayoutPortrait);
  Keys("7 ENTER MEM");
  EXPECT_EQ(M().Work.ScreenState, kMemoryScreen);
  Keys("5 + MEM");  // keys are not heard while a screen is up
  EXPECT_EQ(M().X.re, 7.0);
  EXPECT_EQ(M().Work.ScreenState, kMemoryScreen);
  Keys(PenInside(g.keystrokesArea, scale));
  EXPECT_EQ(M().Work.ScreenState, kKeystrokesScreen);
  Keys(PenInside(g.keystrokesArea, scale));  // the page has no such area
  EXPECT_EQ(M().Work.ScreenState, kKeystrokesScreen);
  Keys(PenInside(g.closeArea, scale));  // straight back to the face
  EXPECT_EQ(M().Work.ScreenState, kCalculatorScreen);
  // 7 ENTER left 7 in Y as well and the 5 replaces X, so 12 shows that the stack came through both
  // screens unchanged.
  Keys("5 +");
  EXPECT_EQ(M().X.re, 12.0);
}

TEST_F(InformationScreenTest, GRclOpensTheWindowOnlyWhereTheFaceHasNoMemoryKey) {
  const struct {
    int layout;
    int screen;
    int prefix;
  } cases[] = {{kLayoutPortrait, kCalculatorScreen, kPrefixRcl},
               {kLayoutLandscape, kMemoryScreen, kNoPrefix},
               {kLayoutTurned, kMemoryScreen, kNoPrefix},
               {kLayoutTurnedBack, kMemoryScreen, kNoPrefix},
               {kLayoutSquare, kCalculatorScreen, kPrefixRcl}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    // Each case gets a new session, because a RCL left waiting by one case would still be pending
    // when the next keys g RCL.
    session = std::make_unique<BatchSession>();
    UseLayout(c.layout);
    Keys("g RCL");
    EXPECT_EQ(M().Work.ScreenState, c.screen);
    EXPECT_EQ(M().Mode.PrefixState, c.prefix);  // where g RCL is RCL, RCL waits
    if (c.screen == kMemoryScreen) {
      Keys(PenInside(ComputeWindowGeometry(c.layout).closeArea, ScreenFor(c.layout).scale));
      EXPECT_EQ(M().Work.ScreenState, kCalculatorScreen);
    }
  }
}

TEST_F(InformationScreenTest, TapAreasIncludeTheirLeftAndTopEdgesOnly) {
  for (int layout = 0; layout < 5; ++layout) {
    SCOPED_TRACE(layout);
    const WindowGeometry& g = ComputeWindowGeometry(layout);
    const Edges& k = g.keystrokesArea;
    const Edges& c = g.closeArea;
    const struct {
      int x, y, screen;
    } taps[] = {
        {k.left, k.top, kKeystrokesScreen},
        {k.right - 1, k.bottom - 1, kKeystrokesScreen},
        {k.left - 1, k.top, kMemoryScreen},
        {k.left, k.bottom, kMemoryScreen},
        {c.right - 1, c.bottom - 1, kCalculatorScreen},
        {c.right, c.top, kMemoryScreen},
    };
    for (const auto& t : taps) {
      SCOPED_TRACE(std::to_string(t.x) + "," + std::to_string(t.y));
      M().Work.ScreenState = kMemoryScreen;
      // The tap is given in pixels at scale 2, so the function has to bring x and y back to face
      // units before it compares them: face x 30 arrives as 60.
      MemoryWindowTap(M(), layout, 2, t.x * 2, t.y * 2);
      EXPECT_EQ(M().Work.ScreenState, t.screen);
    }
  }
}

// Text origins at scale 1 for one layout. From t to z is the step between stack lines and from r0
// to r1 the step between registers: 12 and 11 in layout 0. The colon stands 13 and the value 23
// units from the name along the line in all five layouts.
struct PlaceCase {
  int layout;
  Point t, tColon, tValue, z, r0, rDot0, r1;
};

TEST_F(InformationScreenTest, LinesStandAtTheirLayoutsPlaces) {
  // In layouts 2 and 3 the lines are turned: text runs along y and the next line moves along x.
  // Layout 2 runs towards smaller y and steps right, from 22 to 34; layout 3 runs towards larger y
  // and steps left, from 218 to 206.
  const PlaceCase cases[] = {
      {0, {24, 30}, {37, 30}, {47, 30}, {24, 42}, {24, 108}, {128, 108}, {24, 119}},
      {1, {35, 22}, {48, 22}, {58, 22}, {35, 32}, {35, 77}, {165, 77}, {35, 87}},
      {2, {22, 259}, {22, 246}, {22, 236}, {34, 259}, {84, 259}, {84, 129}, {96, 259}},
      {3, {218, 35}, {218, 48}, {218, 58}, {206, 35}, {156, 35}, {156, 165}, {144, 35}},
      {4, {18, 20}, {31, 20}, {41, 20}, {18, 32}, {18, 85}, {120, 85}, {18, 97}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.layout);
    DrawMemory(c.layout);
    EXPECT_EQ(TextAt(c.t), "T");
    EXPECT_EQ(TextAt(c.tColon), ":");
    EXPECT_EQ(TextAt(c.tValue), "0.0000 ");
    EXPECT_EQ(TextAt(c.z), "Z");
    EXPECT_EQ(TextAt(c.r0), "R0");
    EXPECT_EQ(TextAt(c.rDot0), "R.0");
    EXPECT_EQ(TextAt(c.r1), "R1");
  }
}

TEST_F(InformationScreenTest, TitlesInTitleColourTheRestInBlackAllInTheLabelFont) {
  DrawMemory(kLayoutPortrait);
  for (const CanvasCall& c : canvas.OnScreen(CanvasCall::Kind::Text)) {
    SCOPED_TRACE(c.text);
    const bool title = c.text == "MEMORY STACK" || c.text == "DATA STORAGE";
    EXPECT_EQ(c.style.colour, title ? kTitleColour : RgbColour(0, 0, 0));
    EXPECT_EQ(c.style.font.role, FontRole::Label);
    EXPECT_FALSE(c.style.opaque);
  }
  ASSERT_NE(canvas.FindText("DATA STORAGE"), nullptr);
  EXPECT_EQ(canvas.FindText("DATA STORAGE")->origin.y, 90);
}

TEST_F(InformationScreenTest, TheXLineShowsTheDisplayWhileANumberIsKeyed) {
  Keys("9 ENTER 1.23 EEX 4");
  DrawMemory(kLayoutPortrait);
  // The lines are T, Z, Y, X from y 30 in steps of 12, which puts Y at 54 and X at 66. X carries
  // the unfinished entry with its exponent, not a formatted number.
  EXPECT_EQ(TextAt({47, 30 + 3 * 12}), "1.23   04");
  EXPECT_EQ(TextAt({47, 30 + 2 * 12}), "9.0000 ");  // Y formatted
}

TEST_F(InformationScreenTest, ComplexModeAddsImaginaryPartsToTheStackOnly) {
  Keys("1 ENTER 2 f TAN");  // X = 1 + 2i
  // The imaginary part is written straight into the register so that the window has one it could
  // wrongly show.
  M().Registers[0] = MakeNumber(3, 8);
  DrawMemory(kLayoutPortrait);
  EXPECT_NE(canvas.FindText("MEMORY STACK  (COMPLEX MODE)"), nullptr);
  EXPECT_EQ(canvas.FindText("MEMORY STACK"), nullptr);
  const int xLine = 30 + 3 * 12;
  EXPECT_EQ(TextAt({152, xLine}), "2.0000 ");  // X's imaginary part
  EXPECT_EQ(TextAt({152, 30}), "0.0000 ");     // T's
  EXPECT_EQ(TextAt({47, 108}), "3.0000 ");     // R0: its real part
  EXPECT_FALSE(AnyTextContains("8.0000"));     // never its imaginary part

  Keys("g 5 8");  // real mode again: no column of imaginary parts
  DrawMemory(kLayoutPortrait);
  EXPECT_EQ(TextAt({152, xLine}), "");
}

TEST_F(InformationScreenTest, RegistersShowDescriptorsAndTheDisplayFormat) {
  M().Matrices[1] = MatrixOf(2, 3, {});
  Keys("RCL CHS EXP STO 3 1 STO 4 f 7 2");  // B in R3; FIX 2
  DrawMemory(kLayoutPortrait);
  EXPECT_EQ(TextAt({47, 108 + 3 * 11}), "B          2     3 ");
  // Register 4 stands at 108 + 44 = 152. FIX 2 leaves two decimals, padded with blanks to the same
  // seven characters that "0.0000 " takes.
  EXPECT_EQ(TextAt({47, 108 + 4 * 11}), "1.00   ");
}

TEST_F(InformationScreenTest, TheRiLineIsCentredOneStepBelowR9) {
  Keys("4 2 STO TAN");
  for (int layout = 0; layout < 5; ++layout) {
    SCOPED_TRACE(layout);
    DrawMemory(layout);
    const WindowGeometry& g = ComputeWindowGeometry(layout);
    const CanvasCall* ri = canvas.FindText("RI: 42.0000 ");
    ASSERT_NE(ri, nullptr);
    const bool turned = layout == 2 || layout == 3;
    // Storage lines step along x when the layout is turned and along y otherwise. In layout 3 the
    // step is negative: R0 at 156 and R1 at 144 give -12, so R9 is at 48 and the RI line at 36.
    const Point r9 = turned ? Point{g.storageOrigin.x + 9 * g.storageStep, g.storageOrigin.y}
                            : Point{g.storageOrigin.x, g.storageOrigin.y + 9 * g.storageStep};
    EXPECT_EQ(TextAt(r9), "R9");
    if (turned) {
      EXPECT_EQ(ri->origin.x, r9.x + g.storageStep);
    } else {
      EXPECT_EQ(ri->origin.y, r9.y + g.storageStep);
      EXPECT_EQ(ri->origin.x,
                (FaceSizeOf(layout).width - canvas.MeasureText(ri->text, ri->style.font)) / 2);
    }
  }
}

// The reset chord ends on the key the face labels ON, in every layout.
TEST_F(InformationScreenTest, ThePageNamesTheResetKeyAsTheFaceLabelsIt) {
  for (int layout = 0; layout <= kLayoutSquare; ++layout) {
    SCOPED_TRACE(layout);
    DrawPage(layout);
    EXPECT_TRUE(AnyTextContains("[RCL] [g] [ON]"));
    EXPECT_FALSE(AnyTextContains("[Exit]"));
    EXPECT_FALSE(AnyTextContains("[EXIT]"));
  }
}

TEST_F(InformationScreenTest, ThePageListsWhatTheLayoutOffers) {
  DrawPage(kLayoutSquare);
  EXPECT_FALSE(AnyTextContains("ROTATE SCREEN"));
  EXPECT_FALSE(AnyTextContains("STACK WINDOW"));
  EXPECT_EQ(TextAt({18, 30}), "BRIGHTNESS:");
  EXPECT_EQ(TextAt({30, 42}), "key in 15 [RCL] [g] [+] or [-]");
  EXPECT_EQ(TextAt({30, 170}), "key in 15 [RCL] [g] [ON]");

  DrawPage(kLayoutLandscape);  // rotation does nothing there, and is listed
  EXPECT_EQ(TextAt({30, 30}), "ROTATE SCREEN: key in 15 [RCL] [g] [f]");
  EXPECT_EQ(TextAt({30, 75}), "SHOW/HIDE STACK WINDOW: key in 15 [RCL] [g] [÷]");

  DrawPage(kLayoutPortrait);
  EXPECT_EQ(TextAt({30, 115}), "key in 15 [RCL] [g] [÷]");
  ASSERT_EQ(canvas.OnScreen(CanvasCall::Kind::Fill).size(), 1u);
  EXPECT_EQ(canvas.OnScreen(CanvasCall::Kind::Fill)[0].rect, (Rect{18, 6, 204, 263}));
  EXPECT_EQ(canvas.OnScreen(CanvasCall::Kind::Fill)[0].colour, kLcdColour);
  ASSERT_NE(canvas.FindText("QUILLIX SPECIAL KEYSTROKES"), nullptr);
  EXPECT_EQ(canvas.FindText("QUILLIX SPECIAL KEYSTROKES")->style.colour, kTitleColour);
}

TEST_F(InformationScreenTest, ThePageEndsWithTheUserGuideInEveryLayout) {
  const Point help[] = {{18, 240}, {30, 170}, {180, 265}, {70, 29}, {18, 190}};
  for (int layout = 0; layout < 5; ++layout) {
    SCOPED_TRACE(layout);
    DrawPage(layout);
    EXPECT_NE(TextAt(help[layout]).find("F1"), std::string::npos);
    EXPECT_TRUE(AnyTextContains("user guide"));
    EXPECT_FALSE(AnyTextContains("START"));
  }
}

// Where a plate of a banner lands in the window, in face units.
Rect PlateOnWindow(const Rect& plate, const Rect& banner, int layout) {
  // In the turned-back layout the banner is shown upside down, so a plate is measured from the
  // opposite corner: with a banner 100 wide, a plate at x 10 and 20 wide lands at 100 - 10 - 20 =
  // 70. Its size stays.
  if (layout != kLayoutTurnedBack)
    return {banner.x + plate.x, banner.y + plate.y, plate.w, plate.h};
  return {banner.x + banner.w - plate.x - plate.w, banner.y + banner.h - plate.y - plate.h, plate.w,
          plate.h};
}

// Testing the centre allows a plate to be larger or smaller than its tap area. As with taps, the
// bounds include left and top but not right and bottom.
bool CentreInside(const Rect& r, const Edges& e) {
  const int cx = r.x + r.w / 2;
  const int cy = r.y + r.h / 2;
  return cx >= e.left && cx < e.right && cy >= e.top && cy < e.bottom;
}

TEST(Banners, ButtonsSitOverTheTapAreas) {
  for (int layout = 0; layout < 5; ++layout) {
    for (int screen : {kMemoryScreen, kKeystrokesScreen}) {
      SCOPED_TRACE(std::to_string(layout) + " " + std::to_string(screen));
      RecordingCanvas canvas;
      const Picture banner = PaintDefaultBanner(canvas, BannerPictureId(screen, layout), 1);
      const WindowGeometry& g = ComputeWindowGeometry(layout);
      EXPECT_EQ(banner.width, g.banner.w);
      EXPECT_EQ(banner.height, g.banner.h);
      int close = 0, keystrokes = 0;
      for (const CanvasCall& c : canvas.calls) {
        if (c.kind != CanvasCall::Kind::RoundedFill) continue;
        const Rect onWindow = PlateOnWindow(c.rect, g.banner, layout);
        // Each bool adds 0 or 1, so these count plates: exactly one over the close area, and one
        // over the keystrokes area on the memory window but none on the page.
        close += CentreInside(onWindow, g.closeArea);
        keystrokes += CentreInside(onWindow, g.keystrokesArea);
      }
      EXPECT_EQ(close, 1);
      EXPECT_EQ(keystrokes, screen == kMemoryScreen ? 1 : 0);
    }
  }
}

TEST(FaceViewScreens, AScreenStaysUpThroughARelayout) {
  // Declared before the machine so that it is destroyed after it, since the machine is built on
  // it.
  HeadlessPlatform platform;
  MachineState m(platform);
  StartWithDefaults(m);
  m.Work.ScreenState = kMemoryScreen;
  FaceView view(ScreenFor(kLayoutPortrait));
  RecordingCanvas canvas;
  view.Relayout(canvas, m);
  canvas.Clear();
  view.Paint(canvas, m);
  ASSERT_NE(canvas.FindText("DATA STORAGE"), nullptr);
  const std::vector<CanvasCall> pictures = canvas.OnScreen(CanvasCall::Kind::Picture);
  // At least two pictures, so that front and back are different calls: the background is drawn
  // first and the banner last.
  ASSERT_GE(pictures.size(), 2u);
  EXPECT_EQ(pictures.front().pictureId, BackgroundPictureId(kLayoutPortrait));
  EXPECT_EQ(pictures.back().pictureId, kMemoryBannerId);

  // Only the layout changes; ScreenState is left alone, so the memory window has to come up again
  // by itself, with turned text and the turned banner.
  m.Work.LayoutType = kLayoutTurned;
  view.Relayout(canvas, m);
  canvas.Clear();
  view.Paint(canvas, m);
  const CanvasCall* title = canvas.FindText("DATA STORAGE");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->style.font.turn, 90);
  EXPECT_EQ(canvas.OnScreen(CanvasCall::Kind::Picture).back().pictureId, kMemoryBannerTurnedId);
}

}  // namespace
}  // namespace quillix::testing
