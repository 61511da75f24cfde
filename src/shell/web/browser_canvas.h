#pragma once

// The face's canvas over the browser's Canvas 2D: each operation goes to the
// page's script (web/drawing.js) with its pixels already worked out here, as
// the software canvas works them out, so the two draw the same face. Text is
// laid out with the font's own Windows ascent and descent, which the script
// knows; pictures travel as pixels and are kept there by their content.

#include "shell/face/canvas.h"

namespace quillix {

class BrowserCanvas : public Canvas {
 public:
  // Surface 0 is the page's canvas; PaintPicture paints through others.
  BrowserCanvas(int surface, int width, int height, double zoom);

  // Sizes the surface for the face (width x height screen pixels) at `zoom`.
  void Resize(int width, int height, double zoom);
  int PixelWidth() const { return ToPixels(width_); }
  int PixelHeight() const { return ToPixels(height_); }

  double Zoom() const override { return zoom_; }
  void FillRectangle(const Rect& r, Colour c) override;
  void FillRoundedRectangle(const Rect& r, int radius, Colour c) override;
  void DrawPicture(const Picture& p, const Rect& source, const Rect& target,
                   PictureCopy how) override;
  void DrawText(Point origin, std::string_view text, const TextStyle& style) override;
  int MeasureText(std::string_view text, const Font& font) override;
  Picture PaintPicture(int id, int width, int height,
                       const std::function<void(Canvas&)>& paint) override;

 private:
  int ToPixels(int screenPixels) const;

  int surface_;
  int width_;
  int height_;
  double zoom_;
};

}  // namespace quillix
