/*
 * Draws the calculator face onto a canvas that records the calls made on it, then compares the
 * recorded texts and pictures with fixed positions, fonts and colours. Most tests key a state in
 * or write it into the machine, draw, and look a call up by its exact text. Drawing reads the
 * machine as it stands at that moment, so a changed mode shows only after another draw. The tests
 * towards the end leave the screen texts and check picture copies, pressed keys, layout rotation,
 * brightness and the stack line format.
 */
#include "shell/face/face_drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "calculator_fixture.h"
#include "core/keytable.h"
#include "shell/face/face_view.h"
#include "recording_canvas.h"
#include "keys/settings.h"

namespace quillix {
namespace {

constexpr Colour kGrey = RgbColour(128, 128, 128);
constexpr Colour kRed = RgbColour(200, 0, 0);

class FaceDrawingTest : public testing::CalculatorTest {
 protected:
  // Draws what a key changes on the face of `layout` at `scale`.
  void DrawScreen(int layout, int scale = 1) {
    // The canvas keeps what was drawn before. Without this, a text from the last layout could be
    // found in its old place, and the checks that a text is absent would fail.
    canvas.Clear();
    const FaceFrame frame{layout, scale};
    DrawCalculatorScreen(canvas, frame, CreateFonts(layout, scale), M());
  }
  // Looks a text up by exact match, trailing spaces included. A missing text is a non-fatal
  // failure and yields an empty call, so a loop over layouts goes on to its other cases. Use the
  // reference before the next DrawScreen, which clears the canvas.
  const CanvasCall& Text(const std::string& text) {
    const CanvasCall* call = canvas.FindText(text);
    if (call == nullptr) {
      ADD_FAILURE() << "no text '" << text << "'";
      // Static because the function returns a reference, which has to outlive the call.
      static const CanvasCall none;
      return none;
    }
    return *call;
  }

  RecordingCanvas canvas;
};

TEST_F(FaceDrawingTest, DisplayTextAndExponentSitAtTheirOriginsInEveryLayout) {
  struct Case {
    int layout;
    bool stackWindow;
    Point text, exponent;
    FontRole font;
    int fontHeight;
  };
  // Positions are for scale 1. Layout 3 without the stack window at scale 2 expects the text at
  // (466, 60) in a font 48 high.
  const Case cases[] = {
      {0, false, {18, 6}, {165, 6}, FontRole::Display, 24},
      {0, true, {15, 6}, {130, 6}, FontRole::CompactDisplay, 19},
      {1, false, {30, 7}, {170, 7}, FontRole::Display, 24},
      {1, true, {30, 7}, {150, 7}, FontRole::CompactDisplay, 19},
      {2, false, {7, 264}, {7, 124}, FontRole::Display, 24},
      {2, true, {7, 264}, {7, 144}, FontRole::CompactDisplay, 19},
      {3, false, {233, 30}, {233, 170}, FontRole::Display, 24},
      {3, true, {233, 30}, {233, 150}, FontRole::CompactDisplay, 19},
      {4, false, {20, 4}, {140, 4}, FontRole::Display, 20},
      {4, true, {20, 4}, {140, 4}, FontRole::CompactDisplay, 19},
  };
  // A number with an exponent fills both display texts, so both lookups have something to find.
  Keys("1.5 EEX 12");
  for (const Case& c : cases) {
    for (int scale : {1, 2}) {
      SCOPED_TRACE("layout " + std::to_string(c.layout) + (c.stackWindow ? " with" : " without") +
                   " stack window, scale " + std::to_string(scale));
      M().Mode.StackWindowShown = c.stackWindow;
      DrawScreen(c.layout, scale);
      const CanvasCall& text = Text(M().Display.Text);
      const CanvasCall& exponent = Text(M().Display.ExponentText);
      EXPECT_EQ(text.origin, (Point{c.text.x * scale, c.text.y * scale}));
      EXPECT_EQ(exponent.origin, (Point{c.exponent.x * scale, c.exponent.y * scale}));
      EXPECT_EQ(text.style.font.role, c.font);
      EXPECT_EQ(text.style.font.height, c.fontHeight * scale);
      // Layout 2 runs its text up the screen, from y 264 to the exponent at 124; layout 3 runs it
      // down, from 30 to 170. The others are upright.
      EXPECT_EQ(text.style.font.turn, c.layout == 2 ? 90 : c.layout == 3 ? 270 : 0);
      EXPECT_TRUE(text.style.opaque);
      EXPECT_EQ(text.style.background, kLcdColour);
    }
  }
}

TEST_F(FaceDrawingTest, StackWindowShowsTZYWhereTheLayoutPutsIt) {
  // Leaves T = 1, Z = 2 and Y = 3, so the value alone tells which line was found. The trailing
  // space in the texts below comes before an exponent that these numbers lack.
  Keys("1 ENTER 2 ENTER 3 ENTER 4");
  M().Mode.StackWindowShown = 1;
  const struct {
    int layout;
    Point t, z, y;
  } cases[] = {
      {0, {157, 6}, {157, 17}, {157, 28}},
      {1, {210, 8}, {210, 19}, {210, 30}},
      {2, {8, 104}, {19, 104}, {30, 104}},
      {3, {232, 190}, {221, 190}, {210, 190}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    DrawScreen(c.layout);
    EXPECT_EQ(Text("1.0000 ").origin, c.t);
    EXPECT_EQ(Text("2.0000 ").origin, c.z);
    EXPECT_EQ(Text("3.0000 ").origin, c.y);
    EXPECT_EQ(Text("1.0000 ").style.colour, kGrey);
    EXPECT_EQ(Text("1.0000 ").style.font.role, FontRole::Label);
  }
}

TEST_F(FaceDrawingTest, NoStackWindowInTheSquareLayoutInComplexModeOrInProgramMode) {
  Keys("1 ENTER 2 ENTER 3");
  M().Mode.StackWindowShown = 1;
  DrawScreen(4);
  EXPECT_EQ(canvas.FindText("2.0000 "), nullptr);

  DrawScreen(0);
  ASSERT_NE(canvas.FindText("2.0000 "), nullptr);  // the same stack shows elsewhere

  SetFlag(M(), kFlagComplex);
  DrawScreen(0);
  EXPECT_EQ(canvas.FindText("2.0000 "), nullptr);
  // The full display font comes back, the text stays where the window left it.
  EXPECT_EQ(Text(M().Display.Text).style.font.role, FontRole::Display);
  // StackWindowShown is still 1, so the text is at x 15 and not at 18, where it stands with the
  // window switched off.
  EXPECT_EQ(Text(M().Display.Text).origin, (Point{15, 6}));
  // Cleared so that program mode alone has to hide the window in the next draw.
  ClearFlag(M(), kFlagComplex);

  M().Work.ProgramMode = true;
  DrawScreen(0);
  EXPECT_EQ(canvas.FindText("2.0000 "), nullptr);
}

TEST_F(FaceDrawingTest, IndicatorsStandAtTheirOriginsInTheirColours) {
  const struct {
    int layout;
    Point angle, program, complex, user;
  } cases[] = {
      {0, {150, 28}, {195, 28}, {180, 28}, {18, 28}},
      {1, {155, 30}, {202, 30}, {187, 30}, {30, 30}},
      {2, {30, 139}, {30, 92}, {30, 107}, {30, 264}},
      {3, {210, 155}, {210, 202}, {210, 187}, {210, 30}},
      {4, {150, 24}, {195, 24}, {180, 24}, {18, 24}},
  };
  // The four indicators are switched on together, so one draw per layout checks them all.
  M().Mode.AngleMode = kAngleGrad;
  M().Mode.UserMode = 1;
  M().Work.ProgramMode = true;
  SetFlag(M(), kFlagComplex);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    DrawScreen(c.layout);
    EXPECT_EQ(Text("GRAD").origin, c.angle);
    EXPECT_EQ(Text("GRAD").style.colour, kGrey);
    EXPECT_EQ(Text("PRGM").origin, c.program);
    EXPECT_EQ(Text("PRGM").style.colour, kGrey);
    EXPECT_EQ(Text("C").origin, c.complex);
    EXPECT_EQ(Text("C").style.colour, kRed);
    EXPECT_EQ(Text("USER").origin, c.user);
    EXPECT_EQ(Text("USER").style.colour, kRed);
  }
  M().Mode.AngleMode = kAngleRad;
  DrawScreen(0);
  EXPECT_EQ(Text("RAD").origin, (Point{150, 28}));
  // Degrees have no indicator, so neither of the other two texts may remain.
  M().Mode.AngleMode = kAngleDeg;
  DrawScreen(0);
  EXPECT_EQ(canvas.FindText("RAD"), nullptr);
  EXPECT_EQ(canvas.FindText("GRAD"), nullptr);
}

TEST_F(FaceDrawingTest, CompactStripOfLayoutZeroMovesTheAngleAndDropsWordTwo) {
  M().Mode.StackWindowShown = 1;
  M().Mode.AngleMode = kAngleRad;
  Keys("f");
  DrawScreen(0);
  // With the window shown, its Y line starts at (157, 28). The angle text moves from x 150 to 102
  // and so keeps clear of it.
  EXPECT_EQ(Text("RAD").origin, (Point{102, 28}));
  EXPECT_EQ(Text("f").origin, (Point{55, 28}));
  DrawScreen(1);  // the other layouts keep the full strip
  EXPECT_EQ(Text("RAD").origin, (Point{155, 30}));
}

TEST_F(FaceDrawingTest, PrefixAnnunciatorsHideWhileAProgramRuns) {
  Keys("g");
  M().Mode.AngleMode = kAngleRad;
  DrawScreen(0);
  ASSERT_NE(canvas.FindText("g"), nullptr);
  // Set by hand, with no program started. RAD must still be found, which shows that the indicators
  // were drawn and only the prefix was left out.
  M().Work.ProgramRunning = true;
  DrawScreen(0);
  EXPECT_EQ(canvas.FindText("g"), nullptr);
  EXPECT_NE(canvas.FindText("RAD"), nullptr);
  M().Work.ProgramRunning = false;
}

TEST_F(FaceDrawingTest, OverflowTurnsOnlyTheDisplayTextRed) {
  // ENTER copies 9E99 into Y, and the product 8.1E199 is beyond the largest number the calculator
  // holds, which sets the overflow flag.
  Keys("9 EEX 99 ENTER *");
  ASSERT_TRUE(Flag(kFlagOverflow));
  M().Mode.AngleMode = kAngleRad;
  DrawScreen(0);
  EXPECT_EQ(Text(M().Display.Text).style.colour, kRed);
  EXPECT_EQ(Text("RAD").style.colour, kGrey);
  // Only the flag is cleared; X keeps its value. The colour therefore follows the flag and not the
  // size of the number.
  ClearFlag(M(), kFlagOverflow);
  DrawScreen(0);
  EXPECT_EQ(Text(M().Display.Text).style.colour, RgbColour(0, 0, 0));
}

TEST_F(FaceDrawingTest, TheTurnedLayoutShowsFaceAndKeysByAHalfTurn) {
  const Picture face = BlankPicture(521, 240, 294, 0);
  const FaceFrame turned{3, 1};
  DrawFace(canvas, turned, face);
  const CanvasCall drawn = canvas.OnScreen(CanvasCall::Kind::Picture).at(0);
  EXPECT_EQ(drawn.pictureId, 521);
  EXPECT_TRUE(drawn.copy.halfTurn);
  EXPECT_EQ(drawn.rect, (Rect{0, 0, 240, 294}));

  canvas.Clear();
  RestoreKeyArea(canvas, turned, face, Point{5, 3}, Rect{5, 3, 24, 26});
  const CanvasCall restored = canvas.OnScreen(CanvasCall::Kind::Picture).at(0);
  // The area on screen is mirrored through the centre of the 240 by 294 picture to find its
  // source: x = 240 - 5 - 24 = 211, y = 294 - 3 - 26 = 265. Without the mirroring, releasing a key
  // would paint a different part of the face over it.
  EXPECT_EQ(restored.source, (Rect{240 - 5 - 24, 294 - 3 - 26, 24, 26}));
  EXPECT_EQ(restored.rect, (Rect{5, 3, 24, 26}));
  EXPECT_TRUE(restored.copy.halfTurn);

  canvas.Clear();
  RestoreKeyArea(canvas, FaceFrame{2, 1}, face, Point{67, 4}, Rect{67, 4, 24, 26});
  const CanvasCall upright = canvas.OnScreen(CanvasCall::Kind::Picture).at(0);
  EXPECT_EQ(upright.source, (Rect{67, 4, 24, 26}));
  EXPECT_FALSE(upright.copy.halfTurn);
}

TEST_F(FaceDrawingTest, PressedKeysUseTheirPictureIdsAndLeaveOutRed) {
  FaceView view(*DetectScreen(240, 320));
  M().Work.LayoutType = 1;
  view.Relayout(canvas, M());
  // Cleared after the relayout so that the count of one below covers the pressed key alone.
  canvas.Clear();
  view.DrawKeyPressed(canvas, kRclCell);
  const auto pictures = canvas.OnScreen(CanvasCall::Kind::Picture);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].pictureId, 201);
  EXPECT_TRUE(pictures[0].copy.leaveOutRed);
  // Column 4, row 3 of a grid that starts at (6, 62) with steps of 31 and 42, which gives (130,
  // 188).
  EXPECT_EQ(pictures[0].rect, (Rect{6 + 31 * 4, 62 + 42 * 3, 28, 23}));
}

// The cycle is 0, 2, 3 and back to 0, while 1 and 4 stay as they are. LayoutType and LayoutIndex
// have to change together.
TEST_F(FaceDrawingTest, RotationCyclesTheLayoutsAndSkipsLandscapeAndSquare) {
  const struct { int from, to; } cases[] = {{0, 2}, {2, 3}, {3, 0}, {1, 1}, {4, 4}};
  for (const auto& c : cases) {
    M().Work.LayoutType = c.from;
    M().Mode.LayoutIndex = c.from;
    RotateLayout(M());
    EXPECT_EQ(M().Work.LayoutType, c.to) << c.from;
    EXPECT_EQ(M().Mode.LayoutIndex, c.to) << c.from;
  }
}

TEST_F(FaceDrawingTest, BrightnessStepsReloadTheFaceWithTheOffset) {
  UserSkin skin;
  skin.Add(BlankPicture(501, 240, 294, RgbColour(100, 230, 5)));
  FaceView view(*DetectScreen(240, 320), skin);
  // Three steps of ten reach 30, and the fourth wraps to 0.
  const int expected[] = {10, 20, 30, 0};
  for (int step : expected) {
    ChangeBrightness(M(), 10);
    EXPECT_EQ(M().Mode.BrightnessOffset, step);
    // The offset applies to the skin's own picture, not to the last result: the second load gives
    // red 100 + 20 = 120, where adding up would give 130. Green stops at 255, since 230 + 30 does
    // not fit.
    ASSERT_TRUE(view.LoadFace(canvas, 0, 0, M().Mode.BrightnessOffset));
    const Colour pixel = view.Face().At(17, 42);
    EXPECT_EQ(RedOf(pixel), 100 + step);
    EXPECT_EQ(GreenOf(pixel), step == 30 ? 255 : 230 + step);
    EXPECT_EQ(BlueOf(pixel), 5 + step);
  }
}

TEST_F(FaceDrawingTest, StackLinePadsTheNumberToSixCharacters) {
  const struct {
    const char* keys;
    const char* line;
  } cases[] = {
      {"f 7 0 5", "5.     "},      {"f 7 2 1.5", "1.50   "},         {"1.5", "1.5000 "},
      {"1.5 EEX 12", "1.5000 12"}, {"1.5 EEX 12 CHS", "1.5000 -12"},
  };
  for (const auto& c : cases) {
    // A fresh calculator for each case, or the number of decimals set by f 7 would carry over to
    // the next.
    session = std::make_unique<BatchSession>();
    Keys(c.keys);
    Keys("ENTER");
    // ENTER has put a copy in Y. The number is padded to six characters, then come a space and the
    // exponent: "5." gets four spaces of padding and the separating one.
    EXPECT_EQ(FormatStackLine(M(), M().Y), c.line) << c.keys;
  }
}

}  // namespace
}  // namespace quillix
