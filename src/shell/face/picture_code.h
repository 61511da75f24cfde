#pragma once

// Where the picture code (FreeType, libpng and zlib behind it) announces its
// functions: from the module the program loads only for a screenshot or a
// user's skin (shell/picture_module.h), or at the start of a program that
// links it (tests, the window module).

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
// The functions announced; null while none were.
const PictureFunctions* LinkedPictures();

}  // namespace quillix
