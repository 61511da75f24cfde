#pragma once

// Finds the font files the face is written in: Tahoma's metrics from the
// fonts-wine package, DejaVu Sans for what it lacks or when it is missing.

#include <optional>
#include <string>

namespace quillix {

struct FaceFontFiles {
  std::string regular;
  std::string bold;
  // Glyphs the first pair lacks (subscripts, relations) come from these.
  std::string fallbackRegular;
  std::string fallbackBold;
};

// Nothing when not even the fallback font is installed.
std::optional<FaceFontFiles> FindFaceFontFiles();
// What to install when FindFaceFontFiles finds nothing.
const char* MissingFontsAdvice();

}  // namespace quillix
