#pragma once

// The window's own settings, kept apart from the state file (whose format
// stays as it is): the zoom of the face, whether the device was turned, and
// where the window was. A small text file of "name=value" lines; lines it
// does not know and values out of range are ignored, so a damaged file only
// loses what is damaged.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/face/zoom.h"

namespace quillix {

struct WindowSettings {
  double zoom = 0.0;  // 0: none chosen yet, the window picks one to suit the desktop
  bool turned = false;
  std::optional<int> x;
  std::optional<int> y;

  bool operator==(const WindowSettings&) const = default;
};

// A desktop's usable area (a display without its panels), or a window's
// outer rectangle, in desktop pixels.
struct DesktopRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Where the remembered place puts a window of that outer size so that the
// whole of it is on one usable area: the area holding its top-left corner,
// else the one it overlaps most, moved no more than it must (a window
// larger than the area keeps its top-left corner on it). Nothing when the
// place is on no area at all (a display that is gone): the window is centred.
std::optional<DesktopRect> PlaceWhollyInside(const DesktopRect& window,
                                             std::span<const DesktopRect> areas);

WindowSettings ParseWindowSettings(std::string_view text);
std::string FormatWindowSettings(const WindowSettings& settings);

// XDG_CONFIG_HOME/quillix/window, or HOME/.config/quillix/window; only
// absolute paths count.
std::optional<std::filesystem::path> WindowSettingsPathFrom(const char* xdgConfigHome,
                                                            const char* home);
std::optional<std::filesystem::path> WindowSettingsPath();

// A missing or unreadable file gives the defaults.
WindowSettings LoadWindowSettings(const std::filesystem::path& file);
// Creates the directory when missing and replaces the file whole.
bool SaveWindowSettings(const std::filesystem::path& file, const WindowSettings& settings,
                        std::string& error);

}  // namespace quillix
