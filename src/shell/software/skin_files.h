#pragma once

// User skins on disk: <data directory>/skins/NAME/<screen class>/<id>.png,
// one picture a file, at the sizes of the default skin at scale 1 or 2.
// Nothing here deletes or moves a file of the user's.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "shell/face/face_view.h"

namespace quillix {

// A skin name is one plain path component.
bool ValidSkinName(std::string_view name);
// The skin's folder for the screen class under the data directory.
std::filesystem::path SkinFolder(const std::filesystem::path& dataDirectory, std::string_view name,
                                 ScreenClass screenClass);
// The folder's <id>.png of every picture the face shows, each no larger than
// its place on the largest screens; other files are never opened. A picture
// that cannot be read (not a regular file, too large, damaged) is reported
// on `err` once and left to the default skin.
UserSkin LoadUserSkin(const std::filesystem::path& folder, std::ostream& err);

}  // namespace quillix
