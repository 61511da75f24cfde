#pragma once

// A picture of the skin (face, window background, pressed key, banner) as
// plain pixels, and the brightness change of the face. No file format and
// no platform here.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillix {

// Colours are 0x00BBGGRR, as the machine keeps them.
using Colour = std::uint32_t;

inline constexpr Colour RgbColour(int red, int green, int blue) {
  return static_cast<Colour>(red | (green << 8) | (blue << 16));
}
inline constexpr int RedOf(Colour c) {
  return static_cast<int>(c & 0xFF);
}
inline constexpr int GreenOf(Colour c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int BlueOf(Colour c) {
  return static_cast<int>((c >> 16) & 0xFF);
}

// A key image's pixels of this colour are left out when it is drawn.
inline constexpr Colour kKeyTransparentColour = RgbColour(255, 0, 0);

struct Picture {
  int id = 0;  // the skin's id for it, 0 for none
  // The screen pixels it covers when drawn at its natural size.
  int width = 0;
  int height = 0;
  // Its own pixels, row by row from the top: a picture painted for a zoomed
  // window has more pixels than it covers; one read from a file has exactly
  // as many. Each pixel is a Colour (the top byte is ignored).
  int pixelWidth = 0;
  int pixelHeight = 0;
  // A picture painted in bands (a large screenshot) holds only the rows from
  // `bandTop` on, RowsHeld() of them; At still counts rows from the top.
  int bandTop = 0;
  std::vector<Colour> pixels;

  bool Empty() const { return pixels.empty(); }
  int RowsHeld() const { return pixelWidth > 0 ? static_cast<int>(pixels.size()) / pixelWidth : 0; }
  bool HoldsRow(int y) const { return y >= bandTop && y < bandTop + RowsHeld(); }
  Colour& At(int x, int y) { return pixels[Index(x, y)]; }
  Colour At(int x, int y) const { return pixels[Index(x, y)]; }
  const Colour* Row(int y) const { return &pixels[Index(0, y)]; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y - bandTop) * pixelWidth + x;
  }
};

// A picture of w x h pixels covering as many screen pixels, all of `fill`.
Picture BlankPicture(int id, int width, int height, Colour fill);

// One colour byte moved by the brightness offset and held within 0..255,
// with the handheld's comparisons: a byte of 230 with offset 30 gives 255.
int BrightenByte(int byte, int offset);
// Every colour byte of every pixel moved by the offset.
void ApplyBrightness(Picture& picture, int offset);
Colour BrightenColour(Colour c, int offset);

}  // namespace quillix
