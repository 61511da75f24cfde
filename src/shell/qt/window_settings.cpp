/*
 * Reads and writes the window's settings as "name=value" lines, and fits a remembered window place
 * onto the desktop's present areas. Loading reads the file, splits it into lines and lets
 * ApplyLine check each value by itself, so one bad line does not spoil the others. Saving formats
 * the settings as text and replaces the file. PlaceWhollyInside is separate from both and works on
 * plain rectangles, with no access to files or screens.
 */
#include "shell/qt/window_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base/durable_file.h"
#include "shell/data_directory.h"

namespace quillix {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestFile = 4096;
// Window places beyond this are no place on any desktop.
constexpr int kFarthestPlace = 1 << 20;

// The whole text must be the number: "12px", " 12", "+12" and an empty text all give nothing.
// from_chars ignores the locale, so the decimal mark is a point everywhere.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> ParsePlace(std::string_view text) {
  const std::optional<int> place = ParseNumber<int>(text);
  if (!place || std::abs(*place) > kFarthestPlace) return std::nullopt;
  return place;
}

// When a name is repeated the last line counts, with one difference: a bad zoom or turned value
// leaves the earlier one standing, while a bad x or y clears it.
void ApplyLine(std::string_view name, std::string_view value, WindowSettings& settings) {
  if (name == "zoom") {
    const std::optional<double> zoom = ParseNumber<double>(value);
    // from_chars also accepts "inf" and "nan" for a double, hence the test for a finite value.
    if (zoom && std::isfinite(*zoom) && *zoom >= kSmallestZoom && *zoom <= kLargestZoom) {
      settings.zoom = *zoom;
    }
  } else if (name == "turned") {
    if (value == "0" || value == "1") settings.turned = value == "1";
  } else if (name == "x") {
    settings.x = ParsePlace(value);
  } else if (name == "y") {
    settings.y = ParsePlace(value);
  }
}

}  // namespace

namespace {

// A span from 900 of length 300 against an area from 0 to 1000 shares 1000 - 900 = 100. Spans
// apart give 0, not a negative length, since two negatives multiplied would look like a real
// overlap.
int Overlap(int start, int length, int areaStart, int areaLength) {
  return std::max(0, std::min(start + length, areaStart + areaLength) - std::max(start, areaStart));
}

// The right and bottom edges are outside, so a corner on the border of two adjoining areas belongs
// to just one of them.
bool HoldsPoint(const DesktopRect& area, int x, int y) {
  return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
}

// The start that puts [start, start + length) inside the area, or the
// area's start when it is too short.
int Inside(int start, int length, int areaStart, int areaLength) {
  // With an area from 0 to 1000 and a length of 300, a start of 900 becomes 700. The outer max
  // must come last: a length of 1200 gives -200 first, and max brings it back to 0.
  return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace

std::optional<DesktopRect> PlaceWhollyInside(const DesktopRect& window,
                                             std::span<const DesktopRect> areas) {
  const DesktopRect* best = nullptr;
  long bestOverlap = 0;
  for (const DesktopRect& area : areas) {
    if (HoldsPoint(area, window.x, window.y)) {
      best = &area;
      break;
    }
    // Widened before the multiplication, so the product is not computed in int.
    const long overlap = static_cast<long>(Overlap(window.x, window.width, area.x, area.width)) *
                         Overlap(window.y, window.height, area.y, area.height);
    // Strictly greater: among equal overlaps the earlier area stays, and an area that shares
    // nothing is never chosen.
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = &area;
    }
  }
  if (best == nullptr) return std::nullopt;
  DesktopRect placed = window;
  placed.x = Inside(window.x, window.width, best->x, best->width);
  placed.y = Inside(window.y, window.height, best->y, best->height);
  return placed;
}

WindowSettings ParseWindowSettings(std::string_view text) {
  WindowSettings settings;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a final newline `end` is npos and substr takes all the rest, so the last line still
    // counts.
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      ApplyLine(line.substr(0, equals), line.substr(equals + 1), settings);
    }
  }
  // A place is a pair: half of one is none.
  if (!settings.x || !settings.y) settings.x = settings.y = std::nullopt;
  return settings;
}

std::string FormatWindowSettings(const WindowSettings& settings) {
  std::ostringstream out;
  // A zoom of 0 means none chosen, so no line is written and reading the file back gives 0 again.
  if (settings.zoom > 0) {
    char zoom[32];
    // to_chars writes the shortest text that reads back as the same double, at most 24 characters,
    // so the buffer has room.
    const auto result = std::to_chars(zoom, zoom + sizeof zoom, settings.zoom);
    out << "zoom=" << std::string_view(zoom, static_cast<std::size_t>(result.ptr - zoom)) << "\n";
  }
  out << "turned=" << (settings.turned ? 1 : 0) << "\n";
  if (settings.x && settings.y) out << "x=" << *settings.x << "\ny=" << *settings.y << "\n";
  return out.str();
}

std::optional<fs::path> WindowSettingsPathFrom(const char* xdgConfigHome, const char* home) {
  if (std::optional<fs::path> config = AbsolutePath(xdgConfigHome)) {
    return *config / "quillix" / "window";
  }
  if (std::optional<fs::path> base = AbsolutePath(home)) {
    return *base / ".config" / "quillix" / "window";
  }
  return std::nullopt;
}

std::optional<fs::path> WindowSettingsPath() {
  return WindowSettingsPathFrom(std::getenv("XDG_CONFIG_HOME"), HomeDirectory());
}

WindowSettings LoadWindowSettings(const fs::path& file) {
  const FileStart start = ReadFileStart(file, kLargestFile);
  if (start.outcome != ReadOutcome::Read) return {};
  // The view borrows the bytes of `start`, which outlives the parsing; the settings returned hold
  // only values.
  return ParseWindowSettings(
      std::string_view(reinterpret_cast<const char*>(start.bytes.data()), start.bytes.size()));
}

bool SaveWindowSettings(const fs::path& file, const WindowSettings& settings, std::string& error) {
  if (!EnsureDirectory(file.parent_path(), error)) return false;
  // Kept in a variable because the span passed to ReplaceFile points into it.
  const std::string text = FormatWindowSettings(settings);
  return ReplaceFile(
      file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

}  // namespace quillix
