#include "shell/software/screenshot.h"

#include <exception>
#include <optional>

#include "shell/software/font_files.h"
#include "shell/software/png_file.h"
#include "shell/software/software_canvas.h"

namespace quillix {

bool WriteScreenshot(int width, int height, double zoom,
                     const std::function<void(Canvas&)>& paint, const std::string& path,
                     std::string& error) {
  const std::optional<FaceFontFiles> fonts = FindFaceFontFiles();
  if (!fonts) {
    error = MissingFontsAdvice();
    return false;
  }
  try {
    SoftwareCanvas canvas(width, height, zoom, *fonts);
    paint(canvas);
    return WritePng(path, canvas.Pixels(), error);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace quillix
