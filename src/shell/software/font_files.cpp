/*
 * Picks the files for regular and bold text and for their fallbacks by testing fixed paths, anew
 * on each call; no font is opened here.
 */
#include "shell/software/font_files.h"

#include <filesystem>

namespace quillix {
namespace {

constexpr const char* kTahoma = "/usr/share/wine/fonts/tahoma.ttf";
constexpr const char* kTahomaBold = "/usr/share/wine/fonts/tahomabd.ttf";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool Exists(const char* path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::optional<FaceFontFiles> FindFaceFontFiles() {
  // DejaVu Sans is required even when Tahoma is there, since the fallback pair must not stay
  // empty.
  if (!Exists(kDejaVu)) return std::nullopt;
  FaceFontFiles files;
  files.fallbackRegular = kDejaVu;
  files.fallbackBold = Exists(kDejaVuBold) ? kDejaVuBold : kDejaVu;
  files.regular = Exists(kTahoma) ? kTahoma : files.fallbackRegular;
  files.bold = Exists(kTahomaBold) ? kTahomaBold : files.regular;
  // Without the regular Tahoma its bold is not used either, so that the main pair never mixes the
  // two families.
  if (files.regular == files.fallbackRegular) files.bold = files.fallbackBold;
  return files;
}

const char* MissingFontsAdvice() {
  return "no font found: the face needs /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "
         "(Debian package fonts-dejavu-core), and reads best with "
         "/usr/share/wine/fonts/tahoma.ttf (fonts-wine)";
}

}  // namespace quillix
