#include "shell/qt/window_settings.h"

#include <gtest/gtest.h>

#include "temporary_directory.h"

namespace quillix {
namespace {

using testing::TemporaryDirectory;

TEST(WindowSettings, RoundTripThroughAFile) {
  TemporaryDirectory tmp;
  const auto file = tmp / "config/quillix/window";
  const WindowSettings saved{2.5, true, -40, 1200};
  std::string error;
  ASSERT_TRUE(SaveWindowSettings(file, saved, error)) << error;
  EXPECT_EQ(LoadWindowSettings(file), saved);
}

TEST(WindowSettings, MissingFileGivesDefaults) {
  TemporaryDirectory tmp;
  EXPECT_EQ(LoadWindowSettings(tmp / "none"), WindowSettings{});
}

struct ParseCase {
  const char* text;
  WindowSettings expected;
};

class WindowSettingsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(WindowSettingsParse, KeepsOnlyWhatIsSound) {
  EXPECT_EQ(ParseWindowSettings(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSettingsParse,
    ::testing::Values(ParseCase{"zoom=3\nturned=1\nx=5\ny=6\n", {3.0, true, 5, 6}},
                      ParseCase{"y=6\nx=5\nzoom=1.25",
                                {1.25, false, 5, 6}},  // any order, no last newline
                      ParseCase{"zoom=9\n", {}},       // beyond the largest zoom
                      ParseCase{"zoom=0.25\n", {}},    // below the smallest zoom
                      ParseCase{"zoom=nan\nzoom=inf\n", {}}, ParseCase{"zoom=2x\nturned=yes\n", {}},
                      ParseCase{"x=5\n", {}},              // half a place is no place
                      ParseCase{"x=99999999\ny=1\n", {}},  // no desktop is that far
                      ParseCase{"colour=red\n\n=\nzoom\n", {}}));

TEST(WindowSettings, PathFollowsTheConfigDirectory) {
  EXPECT_EQ(WindowSettingsPathFrom("/c", "/h"), std::filesystem::path("/c/quillix/window"));
  EXPECT_EQ(WindowSettingsPathFrom(nullptr, "/h"),
            std::filesystem::path("/h/.config/quillix/window"));
  EXPECT_EQ(WindowSettingsPathFrom("rel", "/h"),
            std::filesystem::path("/h/.config/quillix/window"));
  EXPECT_EQ(WindowSettingsPathFrom(nullptr, nullptr), std::nullopt);
}

}  // namespace
}  // namespace quillix

namespace quillix {
namespace {

// A remembered place is kept only as far as the whole window stays on a
// usable area: a desktop that shrank, or a second display that is gone,
// must not leave it with a pixel on screen.
TEST(WindowPlace, TheWholeWindowIsOnOneUsableArea) {
  const DesktopRect areas[] = {{0, 0, 1280, 1024}, {1280, 0, 800, 600}};
  const struct {
    const char* name;
    DesktopRect window;
    std::optional<DesktopRect> placed;
  } cases[] = {
      {"inside stays", {100, 50, 400, 600}, DesktopRect{100, 50, 400, 600}},
      {"one pixel on screen", {1279, 1023, 400, 600}, DesktopRect{880, 424, 400, 600}},
      {"off the right of the first", {1000, 500, 400, 600}, DesktopRect{880, 424, 400, 600}},
      {"off the bottom of the second", {1500, 300, 400, 600}, DesktopRect{1500, 0, 400, 600}},
      {"above and left", {-300, -200, 400, 600}, DesktopRect{0, 0, 400, 600}},
      {"taller than the area", {1300, 100, 400, 900}, DesktopRect{1300, 0, 400, 900}},
      {"on no display", {5000, 5000, 400, 600}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<DesktopRect> placed = PlaceWhollyInside(c.window, areas);
    ASSERT_EQ(placed.has_value(), c.placed.has_value());
    if (!placed) continue;
    EXPECT_EQ(placed->x, c.placed->x);
    EXPECT_EQ(placed->y, c.placed->y);
  }
}

}  // namespace
}  // namespace quillix
