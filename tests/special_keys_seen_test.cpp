// The special keystrokes as a person sees them: what the face view draws
// after each, through the recording canvas, and that each setting is there
// again after a restart from the state file.
#include <string>

#include "calculator_fixture.h"
#include "core/statefile.h"
#include "shell/face/face_view.h"
#include "recording_canvas.h"
#include "temporary_directory.h"

namespace quillix::testing {
namespace {

class SpecialSeenTest : public CalculatorTest {
 protected:
  // Relayouts as the window does when asked to rebuild its face, then paints.
  void Paint() {
    if (session->Platform().FaceRebuilds() != rebuildsSeen_) {
      view.Relayout(canvas, M());
      rebuildsSeen_ = session->Platform().FaceRebuilds();
    }
    canvas.Clear();
    view.Paint(canvas, M());
  }
  const CanvasCall* Drawn(std::string_view text) { return canvas.FindText(text); }

  FaceView view{ScreenFor(kLayoutPortrait)};
  RecordingCanvas canvas;
  int rebuildsSeen_ = -1;
};

TEST_F(SpecialSeenTest, RotationTurnsTheFaceAtOnce) {
  Paint();
  Keys("15 RCL g f");
  EXPECT_EQ(M().Work.LayoutType, kLayoutTurned);
  Paint();
  EXPECT_EQ(view.Layout(), kLayoutTurned);
  const CanvasCall* x = Drawn("15.0000");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->style.font.turn, 90);
  EXPECT_EQ(canvas.OnScreen(CanvasCall::Kind::Picture).front().pictureId,
            FacePictureId(kLayoutTurned));
}

TEST_F(SpecialSeenTest, BrightnessChangesTheFacesPixels) {
  Paint();
  const std::vector<Colour> before = view.Face().pixels;
  Keys("15 RCL g +");
  Paint();
  ASSERT_EQ(view.Face().pixels.size(), before.size());
  EXPECT_NE(view.Face().pixels, before);
  EXPECT_EQ(view.Face().pixels[0], BrightenColour(before[0], 10));
  Keys("15 RCL g - ");
  Paint();
  EXPECT_EQ(view.Face().pixels, before);
}

TEST_F(SpecialSeenTest, DisplaySettingsShowAtTheNextRedraw) {
  Keys("2 ENTER 3 ENTER 4 ENTER 15");  // T 2, Z 3, Y 4
  Paint();
  EXPECT_EQ(Drawn("4.0000 "), nullptr);  // no stack window yet
  Keys("RCL g /");
  Paint();
  EXPECT_NE(Drawn("4.0000 "), nullptr);
  EXPECT_NE(Drawn("3.0000 "), nullptr);

  Keys("15 RCL g .");
  Paint();
  EXPECT_NE(Drawn("15,0000"), nullptr);
  EXPECT_NE(Drawn("4,0000 "), nullptr);

  Keys("2 STO 0 15 RCL g CHS");  // Y now 2
  Paint();
  const CanvasCall* x = Drawn("15,0000");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->style.colour, RgbColour(0, 150, 0));
  EXPECT_NE(Drawn("2,0000 "), nullptr);

  Keys("15 RCL g /");
  Paint();
  EXPECT_EQ(Drawn("2,0000 "), nullptr);  // the stack window left
}

TEST_F(SpecialSeenTest, ResetRelayoutsAndShowsPrError) {
  Keys("15 RCL g f 15 RCL g ON");
  Paint();
  EXPECT_NE(Drawn("PR ERROR"), nullptr);
  EXPECT_EQ(view.Layout(), kLayoutTurned);  // the layout in use stays
}

TEST(SpecialKeystrokes, EverySettingSurvivesARestart) {
  TemporaryDirectory dir;
  const auto file = dir.Path() / "state";
  {
    BatchSession session;
    StartUp(session.Machine(), file);
    ASSERT_TRUE(session.Keys("3 STO 0 15 RCL g CHS 15 RCL g + 15 RCL g . 15 RCL g / 15 RCL g f"));
    ASSERT_TRUE(SaveOnExit(session.Machine(), file));
  }
  BatchSession again;
  StartUp(again.Machine(), file);
  const ModeBlock& mode = again.Machine().Mode;
  EXPECT_EQ(mode.BrightnessOffset, 10);
  EXPECT_EQ(mode.SeparatorSwap, 1);
  EXPECT_EQ(mode.StackWindowShown, 1);
  EXPECT_EQ(mode.DisplayColours[0], Rgb(0, 0, 200));
  EXPECT_EQ(mode.LayoutIndex, kLayoutTurned);
}

}  // namespace
}  // namespace quillix::testing
