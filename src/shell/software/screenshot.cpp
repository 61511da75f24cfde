/*
 * Finds the fonts, then lets WritePng ask for the picture row by row, painting a new band whenever
 * the rows pass the end of the last. The glyph renderer is made once and shared by the bands.
 * Failures come back as false with the reason, whether returned or thrown.
 */
#include "shell/software/screenshot.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "shell/software/font_files.h"
#include "shell/software/png_file.h"
#include "shell/software/software_canvas.h"

namespace quillix {
namespace {

// Rounds as SoftwareCanvas does, to at least 1, so that the file's size and the canvas agree.
int PixelsOf(int screenPixels, double zoom) {
  return std::max(1, static_cast<int>(std::lround(screenPixels * zoom)));
}

}  // namespace

bool WriteScreenshot(int width, int height, double zoom,
                     const std::function<void(Canvas&)>& paint, const std::string& path,
                     std::string& error) {
  return WriteScreenshotInBands(width, height, zoom, paint, path, kScreenshotBandBytes, error);
}

bool WriteScreenshotInBands(int width, int height, double zoom,
                            const std::function<void(Canvas&)>& paint, const std::string& path,
                            std::size_t bandBytes, std::string& error) {
  const std::optional<FaceFontFiles> fonts = FindFaceFontFiles();
  if (!fonts) {
    error = MissingFontsAdvice();
    return false;
  }
  try {
    const std::shared_ptr<GlyphRenderer> glyphs = MakeGlyphRenderer(*fonts);
    const int pixelWidth = PixelsOf(width, zoom);
    const int pixelHeight = PixelsOf(height, zoom);
    const std::size_t rowBytes = static_cast<std::size_t>(pixelWidth) * sizeof(Colour);
    // With 4-byte colours a row of 3000 pixels takes 12000 bytes, and 12 MiB holds 1048 of them.
    // However small bandBytes is, one row is taken.
    const int bandRows =
        static_cast<int>(std::clamp<std::size_t>(bandBytes / rowBytes, 1, pixelHeight));
    std::optional<SoftwareCanvas> band;
    int bandEnd = 0;
    return WritePng(
        path, pixelWidth, pixelHeight,
        [&](int y) {
          // Relies on rows being asked for from the top down. 2500 rows in bands of 1048 start at
          // 0, 1048 and 2096; the canvas trims the last to 404.
          if (y >= bandEnd) {
            band.reset();  // the band written goes before the next is painted
            band.emplace(width, height, zoom, glyphs, PixelBand{y, bandRows});
            paint(*band);
            bandEnd = y + bandRows;
          }
          return band->Pixels().Row(y);
        },
        error);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace quillix
