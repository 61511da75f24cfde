#include "shell/software/skin_files.h"

#include <exception>
#include <ostream>

#include "shell/face/information_screens.h"
#include "shell/software/png_file.h"

namespace quillix {
namespace {

// Pictures are read for the double-resolution screens at most: two screen
// pixels a face unit.
constexpr int kLargestScale = 2;

}  // namespace

bool ValidSkinName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::filesystem::path SkinFolder(const std::filesystem::path& dataDirectory, std::string_view name,
                                 ScreenClass screenClass) {
  return dataDirectory / "skins" / std::string(name) / std::string(ScreenClassName(screenClass));
}

UserSkin LoadUserSkin(const std::filesystem::path& folder, std::ostream& err) {
  UserSkin skin;
  for (const auto& [id, size] : SkinPictureSizes()) {
    const std::filesystem::path file = folder / (std::to_string(id) + ".png");
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
    std::string reason;
    try {
      const PictureBound largest{size.width * kLargestScale, size.height * kLargestScale};
      std::optional<Picture> picture = ReadPng(file.string(), id, largest, reason);
      if (picture) {
        skin.Add(std::move(*picture));
        continue;
      }
    } catch (const std::exception& e) {  // memory, above all
      reason = e.what();
    }
    err << "quillix: skin picture " << file.string() << " not used: " << reason << "\n";
  }
  return skin;
}

}  // namespace quillix
