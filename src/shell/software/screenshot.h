#pragma once

// The window's client area as a PNG file, rendered without a display.

#include <cstddef>
#include <functional>
#include <string>

#include "shell/face/canvas.h"

namespace quillix {

// Paints a face of width x height screen pixels at the zoom through `paint`
// and writes it; false with the reason when the fonts or the file fail.
bool WriteScreenshot(int width, int height, double zoom,
                     const std::function<void(Canvas&)>& paint, const std::string& path,
                     std::string& error);

// The same, painting and writing bands of at most `bandBytes` of pixels one
// after the other (each band paints the whole face, clipped to its rows), so
// that a large zoom never holds the whole picture: WriteScreenshot uses
// kScreenshotBandBytes.
inline constexpr std::size_t kScreenshotBandBytes = std::size_t{12} << 20;
bool WriteScreenshotInBands(int width, int height, double zoom,
                            const std::function<void(Canvas&)>& paint, const std::string& path,
                            std::size_t bandBytes, std::string& error);

}  // namespace quillix
