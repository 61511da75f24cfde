// Writes the seed corpus of the skin picture fuzzer: small PNG files in the
// colour types a drawing program saves (grey, grey with alpha, colour,
// colour with alpha, a palette), some with fully transparent pixels.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "seed_directory.h"

namespace {

struct Seed {
  const char* name;
  png_uint_32 format;
  int width;
  int height;
};

constexpr Seed kSeeds[] = {
    {"grey_key", PNG_FORMAT_GRAY, 29, 24},
    {"grey_alpha_banner", PNG_FORMAT_GA, 90, 16},
    {"colour_key", PNG_FORMAT_RGB, 58, 48},
    {"colour_alpha_key", PNG_FORMAT_RGBA, 24, 26},
    {"palette_key", PNG_FORMAT_RGB_COLORMAP, 28, 23},
    {"one_pixel", PNG_FORMAT_RGBA, 1, 1},
};

bool WriteSeed(const std::filesystem::path& file, const Seed& seed) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(seed.width);
  image.height = static_cast<png_uint_32>(seed.height);
  image.format = seed.format;
  const bool palette = (seed.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  image.colormap_entries = palette ? 4 : 0;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  // A pattern with a fully transparent corner wherever alpha is kept.
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<png_byte>(palette ? i % 4 : (i * 37) % 251);
  }
  if ((seed.format & PNG_FORMAT_FLAG_ALPHA) != 0) {
    const std::size_t channels = PNG_IMAGE_SAMPLE_CHANNELS(seed.format);
    pixels[channels - 1] = 0;
  }
  std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image), 0x80);
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0,
                                       palette ? colormap.data() : nullptr)) {
    return false;
  }
  std::vector<png_byte> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0,
                                 palette ? colormap.data() : nullptr)) {
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<std::filesystem::path> directory = SeedDirectory(argc, argv);
  if (!directory) return 2;
  for (const Seed& seed : kSeeds) {
    if (!WriteSeed(*directory / seed.name, seed)) {
      std::fprintf(stderr, "cannot write seed %s\n", seed.name);
      return 1;
    }
  }
  return 0;
}
