/*
 * Makes solid-colour pictures and shifts a picture's brightness in place, so a byte clamped at 0
 * or 255 loses its old value for good.
 */
#include "shell/face/picture.h"

namespace quillix {

Picture BlankPicture(int id, int width, int height, Colour fill) {
  Picture p;
  p.id = id;
  p.width = p.pixelWidth = width;
  p.height = p.pixelHeight = height;
  p.pixels.assign(static_cast<std::size_t>(width) * height, fill);
  return p;
}

int BrightenByte(int c, int b) {
  if (b < 0) return c > -b ? c + b : 0;
  if (b > 0) return c < 255 - b ? c + b : 255;
  return c;
}

Colour BrightenColour(Colour c, int offset) {
  // RgbColour fills only the low three bytes, so the top byte is carried over separately.
  return RgbColour(BrightenByte(RedOf(c), offset), BrightenByte(GreenOf(c), offset),
                   BrightenByte(BlueOf(c), offset)) |
         (c & 0xFF000000u);
}

void ApplyBrightness(Picture& picture, int offset) {
  if (offset == 0) return;
  for (Colour& c : picture.pixels) c = BrightenColour(c, offset);
}

}  // namespace quillix
