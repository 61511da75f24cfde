// The window's icon is drawn by code: a dark body on a transparent ground
// with a gold and a blue key, at any size asked for.
#include "shell/qt/app_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quillix {
namespace {

TEST(AppIcon, BodyOnATransparentGroundWithAGoldAndABlueKey) {
  for (int size : {16, 32, 64, 128}) {
    SCOPED_TRACE(size);
    const std::vector<std::uint32_t> pixels = AppIconPixels(size);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size * size));
    EXPECT_EQ(pixels.front() >> 24, 0u);  // corners see through
    EXPECT_EQ(pixels.back() >> 24, 0u);
    int gold = 0, blue = 0;
    for (std::uint32_t p : pixels) {
      EXPECT_TRUE(p >> 24 == 0 || p >> 24 == 0xFF);
      gold += p == 0xFFD9A52Bu;
      blue += p == 0xFF3F86C8u;
    }
    EXPECT_GT(gold, 0);
    EXPECT_GT(blue, 0);
  }
  EXPECT_EQ(AppIconPixels(3).size(), 16u * 16u);
}

}  // namespace
}  // namespace quillix
