/*
 * Draws the icon by filling rounded boxes into an array of pixels, from back to front. A later box
 * simply replaces what lies under it; nothing is blended, so edges are hard, and pixels no box
 * reaches stay 0, which is transparent.
 */
#include "shell/qt/app_icon.h"

#include <algorithm>

namespace quillix {
namespace {

constexpr std::uint32_t kBody = 0xFF26282Bu;
constexpr std::uint32_t kRim = 0xFF4A4E55u;
constexpr std::uint32_t kDisplay = 0xFFB9C4A0u;
constexpr std::uint32_t kDigits = 0xFF2E3328u;
constexpr std::uint32_t kKey = 0xFF5C6068u;
constexpr std::uint32_t kGold = 0xFFD9A52Bu;
constexpr std::uint32_t kBlue = 0xFF3F86C8u;

// The picture is laid out on a 64-unit square and scaled to the size asked.
struct Box {
  int x, y, w, h, radius;
};

class Painter {
 public:
  // The cast comes first so that the product is not computed in int.
  explicit Painter(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * size, 0u) {}

  // A pixel is filled when its centre lies in the box. At size 32 the display, 14 to 25 units
  // down, spans 7 to 12.5 and fills rows 7 to 11: the centre of row 12 is on the excluded edge.
  void Fill(const Box& b, std::uint32_t colour) {
    const double s = size_ / 64.0;
    const double left = b.x * s, top = b.y * s, right = (b.x + b.w) * s, bottom = (b.y + b.h) * s;
    const double r = b.radius * s;
    for (int py = static_cast<int>(top); py < static_cast<int>(bottom + 0.5) && py < size_; ++py) {
      for (int px = static_cast<int>(left); px < static_cast<int>(right + 0.5) && px < size_;
           ++px) {
        if (InsideRounded(px + 0.5, py + 0.5, left, top, right, bottom, r)) {
          pixels_[static_cast<std::size_t>(py) * size_ + px] = colour;
        }
      }
    }
  }

  // Leaves the painter empty, so it comes last.
  std::vector<std::uint32_t> Take() { return std::move(pixels_); }

 private:
  static bool InsideRounded(double x, double y, double left, double top, double right,
                            double bottom, double r) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    // The nearest point of the box shrunk by r; only near a corner do both distances count. The
    // radius may be at most half of either side, or clamp's limits would cross.
    const double cx = std::clamp(x, left + r, right - r);
    const double cy = std::clamp(y, top + r, bottom - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  }

  int size_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace

std::vector<std::uint32_t> AppIconPixels(int size) {
  // A smaller request still yields 256 pixels, not size x size.
  size = std::max(size, 16);
  Painter p(size);
  // Two units wider than the body on each side, which leaves the rim showing.
  p.Fill({2, 8, 60, 48, 7}, kRim);
  p.Fill({4, 10, 56, 44, 5}, kBody);
  p.Fill({8, 14, 48, 11, 2}, kDisplay);
  for (int digit = 0; digit < 4; ++digit) p.Fill({30 + digit * 6, 17, 4, 5, 0}, kDigits);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 6; ++column) {
      std::uint32_t colour = kKey;
      if (row == 2 && column == 1) colour = kGold;
      if (row == 2 && column == 2) colour = kBlue;
      p.Fill({8 + column * 8, 29 + row * 8, 6, 5, 1}, colour);
    }
  }
  return p.Take();
}

}  // namespace quillix
