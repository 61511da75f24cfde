#pragma once

// The window's client area as a PNG file, rendered without a display.

#include <functional>
#include <string>

#include "shell/face/canvas.h"

namespace quillix {

// Paints a face of width x height screen pixels at the zoom through `paint`
// and writes it; false with the reason when the fonts or the file fail.
bool WriteScreenshot(int width, int height, double zoom,
                     const std::function<void(Canvas&)>& paint, const std::string& path,
                     std::string& error);

}  // namespace quillix
