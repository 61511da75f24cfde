// The names and folders of user skins: part of the program itself, so that
// the command line is checked before any picture code is loaded.
#include "shell/face/screen.h"
#include "shell/software/skin_files.h"

namespace quillix {

bool ValidSkinName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::filesystem::path SkinFolder(const std::filesystem::path& dataDirectory, std::string_view name,
                                 ScreenClass screenClass) {
  return dataDirectory / "skins" / std::string(name) / std::string(ScreenClassName(screenClass));
}

}  // namespace quillix
