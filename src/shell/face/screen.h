#pragma once

// The emulated handheld screen: which of the recognised sizes it is, the
// scale of its face units, and the layout it starts in. Knows nothing of the
// desktop the window is shown on.

#include <optional>
#include <string>
#include <string_view>

#include "shell/face/layout.h"

namespace quillix {

enum class ScreenClass { Standard = 0, Square = 1, Double = 2 };

struct Screen {
  int width = 0;
  int height = 0;
  ScreenClass screenClass = ScreenClass::Standard;
  int scale = 1;  // screen pixels per face unit

  bool Landscape() const { return width > height; }
  bool operator==(const Screen&) const = default;
};

inline constexpr Screen kDefaultScreen{480, 640, ScreenClass::Double, 2};

// One of 240x320, 320x240, 240x240, 480x640, 640x480; nothing for any other
// size.
std::optional<Screen> DetectScreen(int width, int height);
// "WxH" as DetectScreen takes it; nothing for a malformed or unknown size.
std::optional<Screen> ParseScreen(std::string_view text);
// The sizes DetectScreen knows, for messages.
std::string KnownScreens();

// Whether the face of `layout` fills the window on this screen: the portrait
// layouts on a narrow screen, landscape on a wide one, square on a square one.
bool LayoutFits(const Screen& screen, int layout);
// The layout the window shows on this screen: the square screen forces the
// square layout, a wide one the landscape layout, and a narrow one the
// portrait layout the user chose last (0 when the remembered one does not
// fit).
int LayoutFor(const Screen& screen, int layoutIndex);
// A screen on which `layout` fits: the default screen for the portrait
// layouts, its landscape turn for layout 1, the square screen for layout 4.
Screen ScreenFor(int layout);

std::string_view ScreenClassName(ScreenClass c);

}  // namespace quillix
