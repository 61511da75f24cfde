#pragma once

// The way to the picture code (FreeType, libpng and zlib behind it) for a
// program that opens it only when asked: a screenshot or a user's skin. The
// program itself does not link it; a module beside it does, and announces
// its functions when it is loaded. Programs that link the picture code
// (tests, the window module) announce it at their start instead.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include "shell/face/canvas.h"
#include "shell/face/face_view.h"

namespace quillix {

struct PictureFunctions {
  // shell/software/screenshot.h
  bool (*writeScreenshot)(int width, int height, double zoom,
                          const std::function<void(Canvas&)>& paint, const std::string& path,
                          std::string& error);
  // shell/software/skin_files.h
  UserSkin (*loadUserSkin)(const std::filesystem::path& folder, std::ostream& err);
};

// The picture code's announcement of itself.
void LinkPictures(const PictureFunctions& functions);

// The announced functions, loading the module first when nothing announced
// them yet; null with the reason when the module cannot be loaded.
const PictureFunctions* Pictures(std::string& error);

}  // namespace quillix
