/*
 * Matches a width and height against one fixed table of screens and pairs those screens with the
 * face layouts. A size given as text is split, parsed and then sent through the same table lookup,
 * so both routes accept the same sizes. LayoutFits and LayoutFor put the same questions in the
 * same order, square class first and then width against height, so a layout that LayoutFor returns
 * is one that LayoutFits accepts.
 */
#include "shell/face/screen.h"

#include <optional>

#include "base/plain_text.h"

namespace quillix {
namespace {

constexpr Screen kKnownScreens[] = {
    {240, 320, ScreenClass::Standard, 1}, {320, 240, ScreenClass::Standard, 1},
    {240, 240, ScreenClass::Square, 1},   {480, 640, ScreenClass::Double, 2},
    {640, 480, ScreenClass::Double, 2},
};

// A screen side: a few digits, nothing that could overflow.
bool ParseSide(std::string_view text, int& out) {
  // Five digits end at 99999, which an int holds easily. On failure `out` keeps its old value.
  if (text.empty() || text.size() > 5) return false;
  const std::optional<int> value = ParseInt(text);
  if (value) out = *value;
  return value.has_value();
}

}  // namespace

std::optional<Screen> DetectScreen(int width, int height) {
  for (const Screen& s : kKnownScreens) {
    if (s.width == width && s.height == height) return s;
  }
  return std::nullopt;
}

std::optional<Screen> ParseScreen(std::string_view text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  int width = 0;
  int height = 0;
  // An x at either end leaves one side empty, and ParseSide refuses it.
  if (!ParseSide(text.substr(0, x), width) || !ParseSide(text.substr(x + 1), height)) {
    return std::nullopt;
  }
  return DetectScreen(width, height);
}

std::string KnownScreens() {
  std::string list;
  for (const Screen& s : kKnownScreens) {
    if (!list.empty()) list += ", ";
    list += std::to_string(s.width) + "x" + std::to_string(s.height);
  }
  return list;
}

bool LayoutFits(const Screen& screen, int layout) {
  // The square class goes first because 240x240 is not Landscape() and would otherwise pass for a
  // tall screen.
  if (screen.screenClass == ScreenClass::Square) return layout == kLayoutSquare;
  if (screen.Landscape()) return layout == kLayoutLandscape;
  return TallLayout(layout);
}

int LayoutFor(const Screen& screen, int layoutIndex) {
  if (screen.screenClass == ScreenClass::Square) return kLayoutSquare;
  if (screen.Landscape()) return kLayoutLandscape;
  return LayoutFits(screen, layoutIndex) ? layoutIndex : kLayoutPortrait;
}

Screen ScreenFor(int layout) {
  // The dereference relies on 640x480, and below it 240x240, staying in kKnownScreens.
  if (layout == kLayoutLandscape) return *DetectScreen(640, 480);
  if (layout == kLayoutSquare) return *DetectScreen(240, 240);
  return kDefaultScreen;
}

std::string_view ScreenClassName(ScreenClass c) {
  switch (c) {
    case ScreenClass::Standard:
      return "standard";
    case ScreenClass::Square:
      return "square";
    case ScreenClass::Double:
      return "double";
  }
  return "standard";
}

}  // namespace quillix
