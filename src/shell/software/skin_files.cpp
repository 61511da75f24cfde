/*
 * Tries one file for each picture id the face lists and collects those that decode; a bad one
 * costs only itself.
 */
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

UserSkin LoadUserSkin(const std::filesystem::path& folder, std::ostream& err) {
  UserSkin skin;
  for (const auto& [id, size] : SkinPictureSizes()) {
    const std::filesystem::path file = folder / (std::to_string(id) + ".png");
    std::error_code ec;
    // Looks at the link itself, so a dangling link is reported below, while a missing file is
    // passed over in silence.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
    std::string reason;
    try {
      // A place of 30x20 takes a picture of up to 60x40 pixels.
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
