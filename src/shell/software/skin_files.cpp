#include "shell/software/skin_files.h"

#include <charconv>
#include <ostream>

#include "shell/software/png_file.h"

namespace quillix {
namespace {

std::optional<int> PictureIdOf(const std::filesystem::path& file) {
  if (file.extension() != ".png") return std::nullopt;
  const std::string stem = file.stem().string();
  int id = 0;
  const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), id);
  if (error != std::errc() || end != stem.data() + stem.size() || id <= 0) return std::nullopt;
  return id;
}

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
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::optional<int> id = PictureIdOf(entry.path());
    if (!id) continue;
    std::string reason;
    std::optional<Picture> picture = ReadPng(entry.path().string(), *id, reason);
    if (!picture) {
      err << "quillix: skin picture " << entry.path().string() << " not used: " << reason << "\n";
      continue;
    }
    skin.Add(std::move(*picture));
  }
  return skin;
}

}  // namespace quillix
