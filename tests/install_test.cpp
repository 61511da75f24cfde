// cmake --install puts the program, its guide and the desktop entry with its
// icon where a desktop looks for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/app_icon.h"
#include "shell/help_launcher.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Install, PutsProgramGuideEntryAndIcon) {
  testing::TemporaryDirectory prefix;
  const std::string command = std::string(QUILLIX_CMAKE) + " --install " + QUILLIX_BUILD_DIR +
                              " --prefix " + prefix.Path().string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const auto program = prefix / "bin/quillix";
  EXPECT_TRUE(std::filesystem::is_regular_file(program));
  // The installed program finds its installed guide first.
  EXPECT_EQ(FirstExisting(GuideCandidates(program)), prefix / "share/doc/quillix/quillix.html");
  EXPECT_NE(ReadText(prefix / "share/doc/quillix/quillix.html").find("id=\"Main_Contents\""),
            std::string::npos);

  const std::string entry = ReadText(prefix / "share/applications/quillix.desktop");
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=quillix\n",
                           "\nIcon=quillix\n", "\nName=Quillix\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
  EXPECT_NE(ReadText(prefix / "share/icons/hicolor/scalable/apps/quillix.svg").find("<svg"),
            std::string::npos);
}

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
