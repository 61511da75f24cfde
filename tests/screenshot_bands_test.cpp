// A screenshot painted and written in bands is the same picture, byte for
// byte, as one painted whole: in every layout, with bands that do not divide
// the picture's height, and text and pictures crossing their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "core/state.h"
#include "shell/batch/batch_mode.h"
#include "shell/face/screen.h"
#include "shell/software/screenshot.h"
#include "temporary_directory.h"

namespace quillix::testing {
namespace {

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ScreenshotBands, BandsMakeTheSamePictureAsOnePiece) {
  constexpr double kZoom = 1.5;
  TemporaryDirectory dir;
  for (int layout = 0; layout < kLayoutCount; ++layout) {
    SCOPED_TRACE(layout);
    BatchSession session(ScreenFor(layout));
    session.SessionOf().StartWithoutFile(layout);
    ASSERT_TRUE(session.Keys("1 . 2 3 4 5 6 7 ENTER 8 CHS"));
    const WindowSize face = session.SessionOf().FacePixels();
    const auto paint = [&](Canvas& c) { session.SessionOf().PaintInto(c); };
    std::string error;
    ASSERT_TRUE(WriteScreenshotInBands(face.width, face.height, kZoom, paint,
                                       (dir / "whole.png").string(), SIZE_MAX, error))
        << error;
    // 37 rows a band: a prime, so the last band is short.
    const auto rowBytes = static_cast<std::size_t>(std::lround(face.width * kZoom)) * 4;
    ASSERT_TRUE(WriteScreenshotInBands(face.width, face.height, kZoom, paint,
                                       (dir / "bands.png").string(), rowBytes * 37, error))
        << error;
    const std::string whole = Bytes(dir / "whole.png");
    EXPECT_GT(whole.size(), 1000u);
    EXPECT_TRUE(whole == Bytes(dir / "bands.png"));
  }
}

}  // namespace
}  // namespace quillix::testing
