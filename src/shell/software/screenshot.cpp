#include "shell/software/screenshot.h"

#include <exception>
#include <optional>

#include "shell/software/font_files.h"
#include "shell/software/png_file.h"
#include "shell/software/software_canvas.h"

namespace quillix {

bool WriteScreenshot(MachineState& m, const Screen& screen, double zoom, UserSkin skin,
                     const std::string& path, std::string& error) {
  const std::optional<FaceFontFiles> fonts = FindFaceFontFiles();
  if (!fonts) {
    error = MissingFontsAdvice();
    return false;
  }
  try {
    FaceView view(screen, std::move(skin));
    const FaceSize size = FaceSizeOf(m.Work.LayoutType);
    SoftwareCanvas canvas(size.width * screen.scale, size.height * screen.scale, zoom, *fonts);
    view.Relayout(canvas, m);
    view.Paint(canvas, m);
    return WritePng(path, canvas.Pixels(), error);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace quillix
