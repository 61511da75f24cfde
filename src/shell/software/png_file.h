#pragma once

// PNG files to and from pictures: screenshots out, user skins in.

#include <optional>
#include <string>

#include "shell/face/picture.h"

namespace quillix {

// Writes the picture's own pixels; false with the reason on failure.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
// A picture covering as many screen pixels as the file has; fully
// transparent pixels become the key images' transparent red. Nothing, with
// the reason, when the file cannot be read.
std::optional<Picture> ReadPng(const std::string& path, int id, std::string& error);

}  // namespace quillix
