#pragma once

// The one door through which the face is drawn. The shell decides what goes
// where in screen pixels (face units times the screen's scale); a canvas
// puts it into its own pixels at its zoom, so a zoomed window is drawn sharp
// rather than stretched. Implementations: a recording canvas for tests, a
// software canvas that renders into memory (window and PNG files).

#include <functional>
#include <string_view>

#include "shell/face/layout.h"
#include "shell/face/picture.h"

namespace quillix {

enum class FontRole { Display, CompactDisplay, Label };

struct Font {
  FontRole role = FontRole::Label;
  // In screen pixels: the height of the whole character cell (ascent plus
  // descent) when `cellHeight`, else of the characters themselves (the em).
  int height = 9;
  bool cellHeight = false;
  bool bold = false;
  // 0 normal; 90 the text runs upward; 270 it runs downward.
  int turn = 0;
  bool operator==(const Font&) const = default;
};

struct TextStyle {
  Font font;
  Colour colour = 0;
  // Opaque text first fills its cell with the background colour.
  bool opaque = false;
  Colour background = 0;
};

struct PictureCopy {
  bool halfTurn = false;     // the source region turned by 180 degrees
  bool leaveOutRed = false;  // pixels of kKeyTransparentColour are not drawn
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Canvas pixels per screen pixel.
  virtual double Zoom() const = 0;

  // The rectangle's interior and outline, both in one colour.
  virtual void FillRectangle(const Rect& r, Colour c) = 0;
  virtual void FillRoundedRectangle(const Rect& r, int radius, Colour c) = 0;

  // Copies the picture's region `source` (in the screen pixels the picture
  // covers) stretched onto `target`.
  virtual void DrawPicture(const Picture& p, const Rect& source, const Rect& target,
                           PictureCopy how) = 0;

  // Writes UTF-8 text with its cell's top-left corner at `origin`, in the
  // text's own direction: turned 90 the text runs upward from the origin with
  // its cell to the right of x; turned 270 it runs downward with its cell to
  // the left of x.
  virtual void DrawText(Point origin, std::string_view text, const TextStyle& style) = 0;
  // The text's advance along its direction, in screen pixels, rounded up.
  virtual int MeasureText(std::string_view text, const Font& font) = 0;

  // A picture covering width x height screen pixels, painted through a
  // canvas of its own at this canvas's zoom (so it is drawn back 1:1).
  virtual Picture PaintPicture(int id, int width, int height,
                               const std::function<void(Canvas&)>& paint) = 0;
  // Whether the pictures painted from now on are drawn back turned by half a
  // turn (a layout shown upside down): a canvas that holds only a band of
  // its rows then paints them the band's mirror rows.
  virtual void TurnPicturesPainted(bool /*halfTurn*/) {}
};

}  // namespace quillix
