/*
 * Draws on a SoftwareCanvas and judges the result by reading its pixels back. Paper gives a test a
 * canvas filled with one known colour, and Inked then finds the box around whatever was drawn over
 * it. Drawing calls take unzoomed coordinates while Inked answers in real pixels, so the expected
 * boxes grow with the zoom. The last test leaves the canvas aside and sends a small picture
 * through a PNG file and back.
 */
#include "shell/software/software_canvas.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "shell/software/png_file.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

constexpr Colour kPaper = RgbColour(255, 251, 231);
constexpr Colour kInk = RgbColour(0, 0, 0);

class SoftwareCanvasTest : public ::testing::Test {
 protected:
  static FaceFontFiles Fonts() {
    // ADD_FAILURE records the failure and goes on, since an ASSERT_ macro cannot be used in a
    // function that returns a value. The caller then gets an empty set of font files.
    const std::optional<FaceFontFiles> fonts = FindFaceFontFiles();
    if (!fonts) ADD_FAILURE() << MissingFontsAdvice();
    return fonts.value_or(FaceFontFiles{});
  }

  // The box around every pixel that is not paper; w = 0 when there is none.
  static Rect Inked(const Picture& p) {
    // The box starts inside out, so the first inked pixel sets all four sides. If right is still
    // -1 after the loops, nothing was inked.
    int left = p.pixelWidth, top = p.pixelHeight, right = -1, bottom = -1;
    for (int y = 0; y < p.pixelHeight; ++y) {
      for (int x = 0; x < p.pixelWidth; ++x) {
        if (p.At(x, y) == kPaper) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return {};
    // Both edges are inked pixels, hence the + 1: columns 10 to 11 make a width of 2.
    return {left, top, right - left + 1, bottom - top + 1};
  }

  static SoftwareCanvas Paper(int w, int h, double zoom) {
    SoftwareCanvas c(w, h, zoom, Fonts());
    c.FillRectangle(Rect{0, 0, w, h}, kPaper);
    return c;
  }
};

TEST_F(SoftwareCanvasTest, AKeyImageOfPureRedDrawsNothing) {
  SoftwareCanvas canvas = Paper(40, 40, 1.0);
  Picture key = BlankPicture(101, 8, 6, kKeyTransparentColour);
  canvas.DrawPicture(key, Rect{0, 0, 8, 6}, Rect{10, 10, 16, 12}, PictureCopy{false, true});
  EXPECT_EQ(Inked(canvas.Pixels()).w, 0);

  key.At(0, 0) = kInk;  // one pixel of its own, stretched to 2 x 2
  canvas.DrawPicture(key, Rect{0, 0, 8, 6}, Rect{10, 10, 16, 12}, PictureCopy{false, true});
  // The 8 x 6 picture fills 16 x 12, so each of its pixels covers 2 x 2, and pixel (0, 0) starts
  // at the corner (10, 10).
  EXPECT_EQ(Inked(canvas.Pixels()), (Rect{10, 10, 2, 2}));

  // Turned by a half turn, the same pixel lands in the opposite corner.
  SoftwareCanvas turned = Paper(40, 40, 1.0);
  turned.DrawPicture(key, Rect{0, 0, 8, 6}, Rect{10, 10, 16, 12}, PictureCopy{true, true});
  // The target spans x 10 to 25 and y 10 to 21, so the last 2 x 2 block starts at x = 10 + 16 - 2
  // = 24 and y = 10 + 12 - 2 = 20.
  EXPECT_EQ(Inked(turned.Pixels()), (Rect{24, 20, 2, 2}));
}

TEST_F(SoftwareCanvasTest, TextRunsFromItsOriginInItsDirection) {
  const struct {
    int turn;
    bool right;  // the ink lies right of the origin's x
    bool below;  // the ink lies below the origin's y
  } cases[] = {{0, true, true}, {90, true, false}, {270, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turn);
    // The origin used below is the centre, which leaves 60 pixels for the text whichever way it
    // runs.
    SoftwareCanvas canvas = Paper(120, 120, 1.0);
    TextStyle style;
    style.font = Font{FontRole::Label, 12, true, false, c.turn};
    style.colour = kInk;
    canvas.DrawText(Point{60, 60}, "HELLO", style);
    const Rect ink = Inked(canvas.Pixels());
    ASSERT_GT(ink.w, 0);
    const bool along = c.turn != 0;  // the text's length runs along y
    EXPECT_GT(along ? ink.h : ink.w, along ? ink.w : ink.h) << "the text lies along its direction";
    if (c.right) {
      EXPECT_GE(ink.x, 60);
    }
    if (!c.right) {
      EXPECT_LE(ink.x + ink.w, 60);
    }
    if (c.below) {
      EXPECT_GE(ink.y, 60);
    }
    if (!c.below) {
      EXPECT_LE(ink.y + ink.h, 60);
    }
  }
}

TEST_F(SoftwareCanvasTest, ZoomScalesShapesAndRendersTextLarger) {
  SoftwareCanvas one = Paper(60, 40, 1.0);
  SoftwareCanvas two = Paper(60, 40, 2.0);
  for (SoftwareCanvas* c : {&one, &two}) {
    c->FillRectangle(Rect{5, 6, 7, 3}, kInk);
  }
  EXPECT_EQ(Inked(one.Pixels()), (Rect{5, 6, 7, 3}));
  // Position and size both double: 5, 6, 7, 3 becomes 10, 12, 14, 6.
  EXPECT_EQ(Inked(two.Pixels()), (Rect{10, 12, 14, 6}));

  const Font font{FontRole::Display, 19, true, false, 0};
  // Hinting at each size moves a width by a pixel or two, no more.
  EXPECT_NEAR(one.MeasureText("1.2345", font), two.MeasureText("1.2345", font), 2);
  TextStyle style;
  style.font = font;
  style.colour = kInk;
  SoftwareCanvas small = Paper(60, 40, 1.0);
  SoftwareCanvas large = Paper(60, 40, 2.0);
  small.DrawText(Point{2, 2}, "8", style);
  large.DrawText(Point{2, 2}, "8", style);
  const int h1 = Inked(small.Pixels()).h;
  const int h2 = Inked(large.Pixels()).h;
  // Glyphs are rendered anew at the larger size, so the height is near double but rounding may
  // shift it by up to 2 pixels.
  EXPECT_GE(h2, 2 * h1 - 2);
  EXPECT_LE(h2, 2 * h1 + 2);
}

TEST_F(SoftwareCanvasTest, OpaqueTextFillsItsCellWithTheBackground) {
  SoftwareCanvas canvas = Paper(100, 40, 1.0);
  canvas.FillRectangle(Rect{0, 0, 100, 40}, kInk);
  TextStyle style;
  style.font = Font{FontRole::Label, 9, false, false, 0};
  style.colour = RgbColour(128, 128, 128);
  style.opaque = true;
  style.background = kPaper;
  canvas.DrawText(Point{10, 10}, "RAD", style);
  const Picture& p = canvas.Pixels();
  // Black before the text was drawn, so paper here can only come from the background fill. The two
  // neighbours below show that the fill starts exactly at the origin.
  EXPECT_EQ(p.At(10, 10), kPaper) << "the cell's corner";
  EXPECT_EQ(p.At(9, 10), kInk) << "left of the cell";
  EXPECT_EQ(p.At(10, 9), kInk) << "above the cell";
}

TEST_F(SoftwareCanvasTest, PngFilesKeepEveryPixel) {
  testing::TemporaryDirectory dir;
  Picture p = BlankPicture(0, 3, 2, RgbColour(1, 2, 3));
  // One pixel off the plain colour, in the last column and row, would show swapped channels or a
  // mirrored picture.
  p.At(2, 1) = RgbColour(250, 0, 128);
  const std::string file = (dir / "p.png").string();
  std::string error;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WritePng(fd, p, error)) << error;
  ::close(fd);
  // The size given is the largest allowed, and a picture of exactly that size passes. The id comes
  // from the caller, not from the file: it was written with 0 and comes back with 501.
  const std::optional<Picture> back = ReadPng(file, 501, {3, 2}, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->id, 501);
  EXPECT_EQ(back->pixels, p.pixels);
  EXPECT_FALSE(ReadPng(file, 501, {2, 2}, error)) << "wider than its place";
  EXPECT_FALSE(ReadPng(file, 501, {3, 1}, error)) << "taller than its place";
  EXPECT_FALSE(ReadPng((dir / "missing.png").string(), 1, {3, 2}, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quillix
