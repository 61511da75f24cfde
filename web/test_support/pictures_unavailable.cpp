// The engine's test build for the browser has neither FreeType nor libpng:
// here screenshots and skin files report that they cannot be made or read.
// The tests that need them run natively only.
#include "shell/picture_module.h"
#include "shell/software/png_file.h"
#include "shell/software/screenshot.h"

namespace quillix {

namespace {
constexpr const char* kNoPictures = "this build reads and writes no picture files";
}  // namespace

bool WritePng(const std::string&, const Picture&, std::string& error) {
  error = kNoPictures;
  return false;
}

std::optional<Picture> ReadPng(const std::string&, int, std::string& error) {
  error = kNoPictures;
  return std::nullopt;
}

const PictureFunctions* Pictures(std::string& error) {
  error = kNoPictures;
  return nullptr;
}

bool WriteScreenshot(int, int, double, const std::function<void(Canvas&)>&, const std::string&,
                     std::string& error) {
  error = kNoPictures;
  return false;
}

}  // namespace quillix
