/*
 * Paints a face into pixels in memory, with text rendered by FreeType. Callers give screen pixels,
 * which the zoom turns into target pixels; what falls outside the target is clipped. A canvas may
 * hold only a band of the picture's rows, yet positions are reckoned for the whole picture, so
 * bands painted one after another fit together. GlyphRenderer gives text as an upright coverage
 * mask, which DrawText turns and blends. PaintPicture paints into a second canvas that shares the
 * renderer.
 */
#include "shell/software/software_canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillix {

namespace {

// The code points of a UTF-8 text; a broken sequence reads as U+FFFD.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length. 0xC3 0xA9 is a pair: 0xC3 keeps its low five bits,
    // 3, and (3 << 6) | 0x29 gives U+00E9.
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || i + length > text.size()) {
      points.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(c);
    i += length;
  }
  return points;
}

// Adding 127 rounds to nearest: 100 under 200 at coverage 51 gives 30727 / 255 = 120. Coverage 0
// keeps the lower colour, and 255 gives the upper one exactly.
Colour Blend(Colour under, Colour over, int coverage) {
  const auto mix = [&](int a, int b) { return (a * (255 - coverage) + b * coverage + 127) / 255; };
  return RgbColour(mix(RedOf(under), RedOf(over)), mix(GreenOf(under), GreenOf(over)),
                   mix(BlueOf(under), BlueOf(over)));
}

// A text rendered upright: coverage per pixel, with the text cell's
// top-left corner at (originX, originY) of the mask.
struct TextMask {
  int width = 0;
  int height = 0;
  int originX = 0;
  int originY = 0;
  int advance = 0;     // pixels along the text
  int cellHeight = 0;  // pixels across it
  // Row after row, width bytes each; empty when the text was only measured.
  std::vector<unsigned char> coverage;
};

}  // namespace

// FreeType and the four faces, shared by a canvas and the pictures painted
// through it.
class GlyphRenderer {
 public:
  explicit GlyphRenderer(const FaceFontFiles& files) {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType does not start");
    const std::string* paths[4] = {&files.regular, &files.bold, &files.fallbackRegular,
                                   &files.fallbackBold};
    for (int i = 0; i < 4; ++i) {
      if (FT_New_Face(library_, paths[i]->c_str(), 0, &faces_[i]) != 0) {
        faces_[i] = nullptr;
      }
    }
    // Only the regular fallback must open; it stands in for the others, so no entry stays null.
    if (faces_[2] == nullptr) throw std::runtime_error("cannot read " + files.fallbackRegular);
    for (int i = 0; i < 4; ++i) {
      if (faces_[i] == nullptr) faces_[i] = faces_[2];
    }
  }
  ~GlyphRenderer() {
    for (int i = 0; i < 4; ++i) {
      // Entries that only repeat faces_[2] are skipped, so that it is freed once, and before the
      // library.
      if (faces_[i] != faces_[2]) FT_Done_Face(faces_[i]);
    }
    FT_Done_Face(faces_[2]);
    FT_Done_FreeType(library_);
  }
  GlyphRenderer(const GlyphRenderer&) = delete;
  GlyphRenderer& operator=(const GlyphRenderer&) = delete;

  // Measure only, or render too.
  TextMask Render(std::string_view text, const Font& font, double zoom, bool draw) {
    FT_Face primary = faces_[font.bold ? 1 : 0];
    FT_Face fallback = faces_[font.bold ? 3 : 2];
    const Metrics m = MetricsOf(primary, font, zoom);
    // The size stays with the face, which other texts and canvases share, so it is set for each
    // text. Both faces get the em worked out for the primary.
    SetSize(primary, m.em);
    SetSize(fallback, m.em);
    struct Placed {
      FT_Face face;
      FT_UInt index;
      long pen;  // 26.6
    };
    std::vector<Placed> glyphs;
    long pen = 0;
    for (char32_t c : CodePoints(text)) {
      FT_Face face = primary;
      FT_UInt index = FT_Get_Char_Index(face, c);
      // Index 0 means the face lacks the character. If the fallback lacks it too, its own
      // missing-glyph shape is used.
      if (index == 0) {
        face = fallback;
        index = FT_Get_Char_Index(face, c);
      }
      if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) continue;
      glyphs.push_back({face, index, pen});
      pen += face->glyph->advance.x;
    }
    TextMask mask;
    // The pen counts 64ths of a pixel and is rounded up: 130 becomes 193 >> 6 = 3 pixels.
    mask.advance = static_cast<int>((pen + 63) >> 6);
    mask.cellHeight = m.cellHeight;
    if (!draw) return mask;
    // Room for what reaches past the cell: overhangs and combining marks.
    const int margin = m.cellHeight;
    mask.originX = margin;
    mask.originY = margin;
    mask.width = mask.advance + 2 * margin;
    mask.height = m.cellHeight + 2 * margin;
    mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0);
    for (const Placed& g : glyphs) {
      // Loaded again, because a face has one glyph slot and each load overwrites it.
      if (FT_Load_Glyph(g.face, g.index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) continue;
      const FT_GlyphSlot slot = g.face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      const int left = mask.originX + static_cast<int>(g.pen >> 6) + slot->bitmap_left;
      // bitmap_top counts upwards from the baseline, which lies ascent below the cell's top: with
      // origin 24, ascent 18 and bitmap_top 14 the bitmap starts at row 28.
      const int top = mask.originY + m.ascent - slot->bitmap_top;
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= mask.height) continue;
        for (unsigned column = 0; column < bitmap.width; ++column) {
          const int x = left + static_cast<int>(column);
          if (x < 0 || x >= mask.width) continue;
          unsigned char& cell = mask.coverage[static_cast<size_t>(y) * mask.width + x];
          // Where glyphs overlap the stronger coverage stays, so a later one does not wipe an
          // earlier. Bitmap rows lie pitch bytes apart, which may exceed the width.
          cell = std::max(cell, bitmap.buffer[row * bitmap.pitch + column]);
        }
      }
    }
    return mask;
  }

 private:
  struct Metrics {
    double em;  // pixels
    int ascent;
    int cellHeight;
  };

  static Metrics MetricsOf(FT_Face face, const Font& font, double zoom) {
    double ascent = face->ascender;
    double descent = -face->descender;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
      if (os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
      }
    }
    const double units = face->units_per_EM;
    const double height = font.height * zoom;
    // With cellHeight set, the height spans ascent and descent, otherwise the em. For 1000 units,
    // ascent 900, descent 300 and height 24, em is 20, ascent 18 and the cell 24; without it em is
    // 24, ascent 22 and the cell 29.
    const double em = font.cellHeight ? height * units / (ascent + descent) : height;
    Metrics m;
    m.em = em;
    m.ascent = static_cast<int>(std::lround(ascent * em / units));
    m.cellHeight = static_cast<int>(std::lround((ascent + descent) * em / units));
    return m;
  }

  static void SetSize(FT_Face face, double em) {
    // At 72 dots an inch a point is a pixel, and sizes are in 64ths: an em of 20.5 is passed as
    // 1312.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
  }

  FT_Library library_ = nullptr;
  FT_Face faces_[4] = {};
};

std::shared_ptr<GlyphRenderer> MakeGlyphRenderer(const FaceFontFiles& fonts) {
  return std::make_shared<GlyphRenderer>(fonts);
}

SoftwareCanvas::SoftwareCanvas(int width, int height, double zoom, const FaceFontFiles& fonts)
    : SoftwareCanvas(width, height, zoom, std::make_shared<GlyphRenderer>(fonts)) {}

SoftwareCanvas::SoftwareCanvas(int width, int height, double zoom,
                               std::shared_ptr<GlyphRenderer> glyphs, PixelBand band)
    : zoom_(zoom), glyphs_(std::move(glyphs)) {
  const int pixelHeight = std::max(1, ToPixels(height));
  // Negative rows ask for the whole picture.
  banded_ = band.rows >= 0;
  band_.top = banded_ ? std::clamp(band.top, 0, pixelHeight) : 0;
  band_.rows = banded_ ? std::clamp(band.rows, 0, pixelHeight - band_.top) : pixelHeight;
  target_ = BlankPicture(0, std::max(1, ToPixels(width)), band_.rows, 0);
  // The memory holds only the band's rows, but the picture states its full height and where the
  // band starts, so rows keep their numbers in the whole.
  target_.pixelHeight = pixelHeight;
  target_.bandTop = band_.top;
  target_.width = width;
  target_.height = height;
}

SoftwareCanvas::~SoftwareCanvas() = default;

int SoftwareCanvas::ToPixels(int screenPixels) const {
  return static_cast<int>(std::lround(screenPixels * zoom_));
}

void SoftwareCanvas::FillSpan(int y, int x0, int x1, Colour c) {
  if (!InBand(y)) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, target_.pixelWidth);
  if (x0 >= x1) return;
  std::fill(&target_.At(x0, y), &target_.At(x0, y) + (x1 - x0), c);
}

void SoftwareCanvas::FillRectangle(const Rect& r, Colour c) {
  const int x0 = ToPixels(r.x);
  // Both edges are rounded, not the width, so that neighbours meet: at zoom 1.5 a width of 1 at x
  // 1 covers pixel 2, and at x 2 pixels 3 and 4.
  const int x1 = ToPixels(r.x + r.w);
  for (int y = ToPixels(r.y); y < ToPixels(r.y + r.h); ++y) FillSpan(y, x0, x1, c);
}

void SoftwareCanvas::FillRoundedRectangle(const Rect& r, int radius, Colour c) {
  const int x0 = ToPixels(r.x);
  const int x1 = ToPixels(r.x + r.w);
  const int y0 = ToPixels(r.y);
  const int y1 = ToPixels(r.y + r.h);
  // Capped at half of each side, so that the corners cannot overlap in a small rectangle.
  const double rad = std::min({radius * zoom_, (x1 - x0) / 2.0, (y1 - y0) / 2.0});
  for (int y = y0; y < y1; ++y) {
    // Distance of the pixel's middle into the corner's square, from its far edge.
    const double into = std::min(y + 0.5 - y0, y1 - (y + 0.5));
    double inset = 0;
    if (into < rad) {
      const double d = rad - into;
      // How far the circle lies inside the straight edge at this row: with radius 4 the first four
      // rows are cut by 2, 1, 0 and 0 pixels.
      inset = rad - std::sqrt(std::max(0.0, rad * rad - d * d));
    }
    const int cut = static_cast<int>(std::lround(inset));
    FillSpan(y, x0 + cut, x1 - cut, c);
  }
}

void SoftwareCanvas::DrawPicture(const Picture& p, const Rect& source, const Rect& target,
                                 PictureCopy how) {
  if (p.Empty() || p.width <= 0 || p.height <= 0 || source.w <= 0 || source.h <= 0) return;
  const int x0 = ToPixels(target.x);
  const int x1 = ToPixels(target.x + target.w);
  const int y0 = ToPixels(target.y);
  const int y1 = ToPixels(target.y + target.h);
  if (x1 <= x0 || y1 <= y0) return;
  const double perX = static_cast<double>(p.pixelWidth) / p.width;
  const double perY = static_cast<double>(p.pixelHeight) / p.height;
  // Only the loop is clipped; the fraction is still taken of the whole target, so each band
  // samples as an unbanded canvas would.
  for (int y = std::max(y0, band_.top); y < std::min(y1, band_.top + band_.rows); ++y) {
    double fy = (y + 0.5 - y0) / (y1 - y0);
    if (how.halfTurn) fy = 1.0 - fy;
    const int sy = static_cast<int>((source.y + fy * source.h) * perY);
    if (sy < 0 || sy >= p.pixelHeight || !p.HoldsRow(sy)) continue;
    for (int x = std::max(x0, 0); x < std::min(x1, target_.pixelWidth); ++x) {
      // Samples at the pixel's middle. With 8 target pixels over a source 4 wide, at one picture
      // pixel a unit, x = 5 gives 0.6875 and picture pixel 2, or pixel 1 when half turned.
      double fx = (x + 0.5 - x0) / (x1 - x0);
      if (how.halfTurn) fx = 1.0 - fx;
      const int sx = static_cast<int>((source.x + fx * source.w) * perX);
      if (sx < 0 || sx >= p.pixelWidth) continue;
      const Colour c = p.At(sx, sy) & 0xFFFFFFu;
      if (how.leaveOutRed && c == kKeyTransparentColour) continue;
      target_.At(x, y) = c;
    }
  }
}

void SoftwareCanvas::DrawText(Point origin, std::string_view text, const TextStyle& style) {
  if (text.empty()) return;
  const int ox = ToPixels(origin.x);
  const int oy = ToPixels(origin.y);
  if (banded_) {
    // Measuring is cheap; rendering text a band never shows is not. The
    // mask reaches at most a cell's height beyond the text each way.
    const TextMask size = glyphs_->Render(text, style.font, zoom_, false);
    // The length passed is no less than either side of the mask, so it serves for each turn.
    if (!TextMayReachBand(oy, size.advance + 3 * size.cellHeight)) return;
  }
  const TextMask mask = glyphs_->Render(text, style.font, zoom_, true);
  const int turn = style.font.turn;
  // (u, v): along the text from its start, across it from its top.
  const auto place = [&](int u, int v, int& x, int& y) {
    // At 90 the text runs upwards and at 270 downwards. The extra 1 puts the first pixel just
    // before the origin's edge, where the turned cell begins.
    if (turn == 90) {
      x = ox + v;
      y = oy - 1 - u;
    } else if (turn == 270) {
      x = ox - 1 - v;
      y = oy + u;
    } else {
      x = ox + u;
      y = oy + v;
    }
  };
  const auto inside = [&](int x, int y) { return Inside(x, y); };
  int x = 0;
  int y = 0;
  // The background fills the cell alone, without the margin, and comes first, since Blend reads
  // the pixel under the text.
  if (style.opaque) {
    for (int v = 0; v < mask.cellHeight; ++v) {
      for (int u = 0; u < mask.advance; ++u) {
        place(u, v, x, y);
        if (inside(x, y)) target_.At(x, y) = style.background;
      }
    }
  }
  for (int my = 0; my < mask.height; ++my) {
    for (int mx = 0; mx < mask.width; ++mx) {
      const int coverage = mask.coverage[static_cast<size_t>(my) * mask.width + mx];
      if (coverage == 0) continue;
      place(mx - mask.originX, my - mask.originY, x, y);
      if (!inside(x, y)) continue;
      Colour& pixel = target_.At(x, y);
      pixel = Blend(pixel, style.colour, coverage);
    }
  }
}

int SoftwareCanvas::MeasureText(std::string_view text, const Font& font) {
  const TextMask mask = glyphs_->Render(text, font, zoom_, false);
  // Rounded up, so that the text fits: 31 pixels at zoom 1.5 are 20.67 and give 21.
  return static_cast<int>(std::ceil(mask.advance / zoom_));
}

Picture SoftwareCanvas::PaintPicture(int id, int width, int height,
                                     const std::function<void(Canvas&)>& paint) {
  // A picture the size of the canvas covers it (the face, the window's
  // background): a band of it is all this band can show.
  const bool whole =
      ToPixels(width) == target_.pixelWidth && std::max(1, ToPixels(height)) == target_.pixelHeight;
  PixelBand band;
  // Of 2500 rows, a band of 1048 from row 0 shows rows 1452 to 2499 of a picture that is drawn
  // back turned.
  if (banded_ && whole) {
    band = band_;
    // Drawn back turned, the band's rows come from the opposite end.
    if (picturesTurned_) band.top = target_.pixelHeight - band_.top - band_.rows;
  }
  SoftwareCanvas picture(width, height, zoom_, glyphs_, band);
  paint(picture);
  Picture p = picture.TakePixels();
  p.id = id;
  return p;
}

}  // namespace quillix
