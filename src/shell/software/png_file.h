#pragma once

// PNG files to and from pictures: screenshots out, user skins in. Writing
// goes onto a descriptor the caller opened; reading opens only regular
// files and never decodes more pixels than the caller allows.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "shell/face/picture.h"

namespace quillix {

// The pixels of row y (0 at the top) of a picture being written, asked for
// once each, from the top down.
using PngRows = std::function<const Colour*(int y)>;

// Writes the picture's own pixels in place of the file at `path` as a save
// replaces the state file: whole or not at all, through a temporary beside
// it; a file that was there keeps its mode and owner, and the path is never
// removed. Anything but a regular file (or none) there is refused before
// anything is opened. False with the reason on failure.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
// Writes the picture's own pixels onto the open descriptor, one row at a
// time, so that no second copy of a large picture is made; false with the
// reason on failure. The descriptor stays open.
bool WritePng(int fd, const Picture& picture, std::string& error);
// The same for a picture of width x height pixels made row by row as it is
// written, which need never exist whole.
bool WritePng(const std::string& path, int width, int height, const PngRows& rows,
              std::string& error);

// The most pixels a picture read may have each way.
struct PictureBound {
  int width = 0;
  int height = 0;
};

// A picture covering as many screen pixels as the file has; fully
// transparent pixels become the key images' transparent red. Nothing, with
// the reason, when the file is not a regular file, cannot be read, or is
// larger than `largest` either way.
std::optional<Picture> ReadPng(const std::string& path, int id, PictureBound largest,
                               std::string& error);
// The same from a PNG file's bytes in memory.
std::optional<Picture> ReadPngBytes(std::span<const std::uint8_t> bytes, int id,
                                    PictureBound largest, std::string& error);

}  // namespace quillix
