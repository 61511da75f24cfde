#pragma once

// A canvas that renders into memory: pixels of the face at the window's
// zoom, text through FreeType at its final size. The window shows its
// pixels and screenshots write them, so both are the same picture.

#include <memory>

#include "shell/face/canvas.h"
#include "shell/software/font_files.h"

namespace quillix {

class GlyphRenderer;

// The fonts' renderer, shared by every canvas a window makes as it resizes.
std::shared_ptr<GlyphRenderer> MakeGlyphRenderer(const FaceFontFiles& fonts);

// Rows `top` to `top + rows - 1` of a canvas's own pixels; rows -1 is all.
struct PixelBand {
  int top = 0;
  int rows = -1;
};

class SoftwareCanvas : public Canvas {
 public:
  // A canvas of width x height screen pixels at the zoom; its own pixels
  // are the screen pixels times the zoom, rounded.
  SoftwareCanvas(int width, int height, double zoom, const FaceFontFiles& fonts);
  // The same with the fonts already loaded. A band canvas holds and draws
  // only the band's rows; pictures it paints as large as itself (the face,
  // the window background) hold the same rows, smaller ones all of theirs.
  SoftwareCanvas(int width, int height, double zoom, std::shared_ptr<GlyphRenderer> glyphs,
                 PixelBand band = {});
  ~SoftwareCanvas() override;

  double Zoom() const override { return zoom_; }
  void FillRectangle(const Rect& r, Colour c) override;
  void FillRoundedRectangle(const Rect& r, int radius, Colour c) override;
  void DrawPicture(const Picture& p, const Rect& source, const Rect& target,
                   PictureCopy how) override;
  void DrawText(Point origin, std::string_view text, const TextStyle& style) override;
  int MeasureText(std::string_view text, const Font& font) override;
  Picture PaintPicture(int id, int width, int height,
                       const std::function<void(Canvas&)>& paint) override;
  void TurnPicturesPainted(bool halfTurn) override { picturesTurned_ = halfTurn; }

  // What has been drawn, as a picture covering the canvas's screen pixels.
  const Picture& Pixels() const { return target_; }
  Picture TakePixels() { return std::move(target_); }

 private:
  int ToPixels(int screenPixels) const;
  void FillSpan(int y, int x0, int x1, Colour c);
  bool Inside(int x, int y) const { return x >= 0 && x < target_.pixelWidth && InBand(y); }
  bool InBand(int y) const { return y >= band_.top && y < band_.top + band_.rows; }
  // Whether text whose mask's corner lands at (x, y) can reach the band.
  bool TextMayReachBand(int y, int extent) const {
    return y + extent > band_.top && y - extent < band_.top + band_.rows;
  }

  double zoom_;
  PixelBand band_;  // rows always set: the whole canvas when not banded
  bool banded_ = false;
  bool picturesTurned_ = false;
  Picture target_;
  std::shared_ptr<GlyphRenderer> glyphs_;
};

}  // namespace quillix
