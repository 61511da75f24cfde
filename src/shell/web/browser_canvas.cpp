/*
 * Converts the face's screen pixels to surface pixels and hands each drawing operation to the
 * page's script, along with the number of the surface to draw on. Positions go through one
 * rounding function, so shapes that share an edge meet exactly. PaintPicture runs the same
 * operations on a temporary surface and reads the result back into a Picture, which DrawPicture
 * can then send like any other.
 */
#include "shell/web/browser_canvas.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdint>

namespace quillix {
namespace {

// The script side: `quillixDrawing` of web/drawing.js, in the same global
// scope as the module.
// clang-format off
EM_JS(void, js_resize_surface, (int surface, int width, int height), {
  quillixDrawing.resize(surface, width, height);
});
EM_JS(int, js_new_surface, (int width, int height), {
  return quillixDrawing.newSurface(width, height);
});
// A pointer reaches the script as a byte offset into the module's memory, so HEAPU8 goes with it.
EM_JS(void, js_read_surface, (int surface, std::uint32_t* pixels), {
  quillixDrawing.readPixels(surface, HEAPU8, pixels);
});
EM_JS(void, js_free_surface, (int surface), {
  quillixDrawing.freeSurface(surface);
});
EM_JS(void, js_fill_rect, (int surface, int x0, int y0, int x1, int y1, std::uint32_t colour), {
  quillixDrawing.fillRect(surface, x0, y0, x1, y1, colour);
});
EM_JS(void, js_fill_rounded, (int surface, int x0, int y0, int x1, int y1, double radius,
                              std::uint32_t colour), {
  quillixDrawing.fillRounded(surface, x0, y0, x1, y1, radius, colour);
});
EM_JS(void, js_draw_picture, (int surface, double key, const std::uint32_t* pixels, int pixelWidth,
                              int pixelHeight, double sx, double sy, double sw, double sh, int x0,
                              int y0, int x1, int y1, int halfTurn, int leaveOutRed), {
  quillixDrawing.drawPicture(surface, key, HEAPU8, pixels, pixelWidth, pixelHeight, sx, sy, sw, sh,
                             x0, y0, x1, y1, halfTurn, leaveOutRed);
});
// The text comes from a string_view, which need not end in a null, so its length in bytes limits
// what UTF8ToString reads.
EM_JS(void, js_draw_text, (int surface, int x, int y, const char* text, int length, double height,
                           int cellHeight, int bold, int turn, std::uint32_t colour, int opaque,
                           std::uint32_t background), {
  quillixDrawing.drawText(surface, x, y, UTF8ToString(text, length), height, cellHeight, bold,
                          turn, colour, opaque, background);
});
EM_JS(double, js_measure_text, (const char* text, int length, double height, int cellHeight,
                                int bold), {
  return quillixDrawing.measureText(UTF8ToString(text, length), height, cellHeight, bold);
});
// clang-format on

// A picture's content as a number a double holds exactly (53 bits of
// FNV-1a): the script keeps the picture uploaded once under it.
double ContentKey(const Picture& p) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  // The size is mixed in so that the same pixels arranged as 2 x 8 and as 4 x 4 do not share a key
  // by construction.
  mix(static_cast<std::uint64_t>(p.pixelWidth));
  mix(static_cast<std::uint64_t>(p.pixelHeight));
  // The top byte is masked off, so pictures that differ only there get the same key.
  for (Colour c : p.pixels) mix(c & 0xFFFFFFu);
  // Dropping 11 of 64 bits leaves 53, which a double holds without rounding.
  return static_cast<double>(h >> 11);
}

}  // namespace

// Only stores the numbers; the surface itself gets its size from Resize or from js_new_surface.
BrowserCanvas::BrowserCanvas(int surface, int width, int height, double zoom)
    : surface_(surface), width_(width), height_(height), zoom_(zoom) {}

void BrowserCanvas::Resize(int width, int height, double zoom) {
  width_ = width;
  height_ = height;
  zoom_ = zoom;
  // PixelWidth and PixelHeight read the fields set above, so this call has to come last.
  js_resize_surface(surface_, PixelWidth(), PixelHeight());
}

int BrowserCanvas::ToPixels(int screenPixels) const {
  return static_cast<int>(std::lround(screenPixels * zoom_));
}

void BrowserCanvas::FillRectangle(const Rect& r, Colour c) {
  // The far edge is rounded as a position, not as a rounded width added to x. At zoom 1.5, x 1 and
  // w 1 give edges 2 and 3, and a neighbour at x 2 starts at 3; a rounded width of 2 would overlap
  // it.
  js_fill_rect(surface_, ToPixels(r.x), ToPixels(r.y), ToPixels(r.x + r.w), ToPixels(r.y + r.h), c);
}

void BrowserCanvas::FillRoundedRectangle(const Rect& r, int radius, Colour c) {
  js_fill_rounded(surface_, ToPixels(r.x), ToPixels(r.y), ToPixels(r.x + r.w), ToPixels(r.y + r.h),
                  radius * zoom_, c);
}

void BrowserCanvas::DrawPicture(const Picture& p, const Rect& source, const Rect& target,
                                PictureCopy how) {
  // The picture's size is a divisor below, so zero must not get past here.
  if (p.Empty() || p.width <= 0 || p.height <= 0 || source.w <= 0 || source.h <= 0) return;
  // Source rectangles are in the picture's screen pixels: one 100 wide held in 150 pixels gives
  // 1.5, so x 10 becomes 15. The source may stay fractional, while the target is rounded to whole
  // pixels.
  const double perX = static_cast<double>(p.pixelWidth) / p.width;
  const double perY = static_cast<double>(p.pixelHeight) / p.height;
  js_draw_picture(surface_, ContentKey(p), p.pixels.data(), p.pixelWidth, p.pixelHeight,
                  source.x * perX, source.y * perY, source.w * perX, source.h * perY,
                  ToPixels(target.x), ToPixels(target.y), ToPixels(target.x + target.w),
                  ToPixels(target.y + target.h), how.halfTurn, how.leaveOutRed);
}

void BrowserCanvas::DrawText(Point origin, std::string_view text, const TextStyle& style) {
  if (text.empty()) return;
  const Font& f = style.font;
  // The font height keeps its fraction after scaling, unlike the origin, and cellHeight goes over
  // unscaled.
  js_draw_text(surface_, ToPixels(origin.x), ToPixels(origin.y), text.data(),
               static_cast<int>(text.size()), f.height * zoom_, f.cellHeight, f.bold, f.turn,
               style.colour, style.opaque, style.background);
}

int BrowserCanvas::MeasureText(std::string_view text, const Font& font) {
  const double advance = js_measure_text(text.data(), static_cast<int>(text.size()),
                                         font.height * zoom_, font.cellHeight, font.bold);
  // Rounds up twice, first to whole surface pixels and then to screen pixels, so the result is not
  // narrower than the text: an advance of 10.2 at zoom 1.5 gives 11, then 8.
  return static_cast<int>(std::ceil(std::ceil(advance) / zoom_));
}

Picture BrowserCanvas::PaintPicture(int id, int width, int height,
                                    const std::function<void(Canvas&)>& paint) {
  // The 0 only holds the place until the next line: the canvas must exist first, as it works out
  // the pixel size the new surface needs.
  BrowserCanvas picture(0, width, height, zoom_);
  picture.surface_ = js_new_surface(picture.PixelWidth(), picture.PixelHeight());
  paint(picture);
  Picture p;
  p.id = id;
  p.width = width;
  p.height = height;
  p.pixelWidth = picture.PixelWidth();
  p.pixelHeight = picture.PixelHeight();
  // The script gets a bare pointer with no length, so the buffer must have its full size before
  // the read.
  p.pixels.resize(static_cast<std::size_t>(p.pixelWidth) * p.pixelHeight);
  js_read_surface(picture.surface_, p.pixels.data());
  // The pixels are copied out by now, so the picture does not depend on the surface.
  js_free_surface(picture.surface_);
  return p;
}

}  // namespace quillix
