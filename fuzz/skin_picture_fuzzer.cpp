// Arbitrary bytes as a skin picture file. Reading must either refuse them
// with a reason or give a picture no larger than the place allows, with a
// pixel for every point of it; such a picture must draw on the face and
// write out again.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "shell/face/layout.h"
#include "shell/software/font_files.h"
#include "shell/software/png_file.h"
#include "shell/software/software_canvas.h"

namespace {

using quillix::Picture;

void Require(bool condition) {
  if (!condition) std::abort();
}

// The largest place a picture has: the face of the double-resolution screens.
constexpr quillix::PictureBound kLargest{2 * 240, 2 * 294};

int Sink() {
  static const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return fd;
}

const std::optional<quillix::FaceFontFiles>& Fonts() {
  static const std::optional<quillix::FaceFontFiles> fonts = quillix::FindFaceFontFiles();
  return fonts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<Picture> picture =
      quillix::ReadPngBytes(std::span<const std::uint8_t>(data, size), 501, kLargest, error);
  if (!picture) {
    Require(!error.empty());
    return 0;
  }
  Require(picture->id == 501);
  Require(picture->pixelWidth > 0 && picture->pixelWidth <= kLargest.width);
  Require(picture->pixelHeight > 0 && picture->pixelHeight <= kLargest.height);
  Require(picture->width == picture->pixelWidth && picture->height == picture->pixelHeight);
  Require(picture->pixels.size() ==
          static_cast<std::size_t>(picture->pixelWidth) * picture->pixelHeight);
  if (Fonts()) {
    // Drawn as a key image is, turned and with its red left out, on a
    // zoomed canvas.
    quillix::SoftwareCanvas canvas(picture->width, picture->height, 1.5, *Fonts());
    const quillix::Rect whole{0, 0, picture->width, picture->height};
    canvas.DrawPicture(*picture, whole, whole, quillix::PictureCopy{true, true});
  }
  Require(quillix::WritePng(Sink(), *picture, error));
  return 0;
}
