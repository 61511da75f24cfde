#include "shell/software/png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace quillix {

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.pixelWidth);
  image.height = static_cast<png_uint_32>(picture.pixelHeight);
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes;
  bytes.reserve(picture.pixels.size() * 3);
  for (Colour c : picture.pixels) {
    bytes.push_back(static_cast<unsigned char>(RedOf(c)));
    bytes.push_back(static_cast<unsigned char>(GreenOf(c)));
    bytes.push_back(static_cast<unsigned char>(BlueOf(c)));
  }
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr)) {
    error = image.message;
    return false;
  }
  return true;
}

std::optional<Picture> ReadPng(const std::string& path, int id, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return std::nullopt;
  }
  constexpr png_uint_32 kLargestSide = 4096;
  if (image.width == 0 || image.height == 0 || image.width > kLargestSide ||
      image.height > kLargestSide) {
    png_image_free(&image);
    error = "the picture is empty or larger than 4096 pixels a side";
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    error = image.message;
    return std::nullopt;
  }
  Picture p = BlankPicture(id, static_cast<int>(image.width), static_cast<int>(image.height), 0);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const unsigned char* px = &bytes[i * 4];
    p.pixels[i] = px[3] == 0 ? kKeyTransparentColour : RgbColour(px[0], px[1], px[2]);
  }
  return p;
}

}  // namespace quillix
