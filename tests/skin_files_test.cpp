// A user's skin folder is read with suspicion: only the pictures the face
// shows, each no larger than its place on the largest screens, only from
// regular files, and nothing in it can hang the start.
#include "shell/software/skin_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "shell/face/information_screens.h"
#include "shell/face/layout.h"
#include "shell/software/png_file.h"
#include "temporary_directory.h"

namespace quillix::testing {
namespace {

// Writes a one-colour PNG whose pixel size is all that matters to the tests. The ASSERT_ macros
// leave only this helper, not the calling test, and they need it to return void.
void WritePicture(const std::filesystem::path& file, int width, int height) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  std::string error;
  ASSERT_TRUE(WritePng(fd, BlankPicture(0, width, height, RgbColour(1, 2, 3)), error)) << error;
  ::close(fd);
}

TEST(SkinFiles, EveryPictureTheFaceShowsHasAPlace) {
  const std::map<int, FaceSize> sizes = SkinPictureSizes();
  const FaceSize portrait = FaceSizeOf(kLayoutPortrait);
  ASSERT_TRUE(sizes.count(FacePictureId(kLayoutPortrait)));
  EXPECT_EQ(sizes.at(FacePictureId(kLayoutPortrait)).width, portrait.width);
  EXPECT_EQ(sizes.at(FacePictureId(kLayoutPortrait)).height, portrait.height);
  // Counts through the layouts by number, so a layout numbered outside kLayoutPortrait to
  // kLayoutSquare would go unchecked.
  for (int layout = kLayoutPortrait; layout <= kLayoutSquare; ++layout) {
    for (int i = 0; i < FaceKeyCount(layout); ++i) {
      const std::optional<KeyPlace> key = KeyGeometry(layout, FaceKey(layout, i));
      ASSERT_TRUE(key);
      ASSERT_TRUE(sizes.count(key->pictureId)) << key->pictureId;
      // There is one size per picture id, while this loop meets keys of every layout, so the size
      // has to cover each place and need not equal it.
      EXPECT_GE(sizes.at(key->pictureId).width, key->rect.w);
      EXPECT_GE(sizes.at(key->pictureId).height, key->rect.h);
    }
  }
  for (int id :
       {kMemoryBannerId, kMemoryBannerTurnedId, kKeystrokesBannerId, kKeystrokesBannerTurnedId}) {
    EXPECT_TRUE(sizes.count(id)) << id;
  }
  EXPECT_FALSE(sizes.count(999));
}

TEST(SkinFiles, OnlyThePicturesTheFaceShowsAtTheirLargestSizeAreRead) {
  TemporaryDirectory dir;
  const FaceSize face = FaceSizeOf(kLayoutPortrait);
  const int faceId = FacePictureId(kLayoutPortrait);
  const std::optional<KeyPlace> key = KeyGeometry(kLayoutPortrait, KeyCellId{9, 0});
  ASSERT_TRUE(key);
  // Exactly twice the face in both directions is the largest picture still accepted.
  WritePicture(dir / (std::to_string(faceId) + ".png"), 2 * face.width, 2 * face.height);
  const FaceSize place = SkinPictureSizes().at(key->pictureId);
  // One pixel too wide but well within the height, so only the width limit can refuse it.
  WritePicture(dir / (std::to_string(key->pictureId) + ".png"), 2 * place.width + 1, place.height);
  WritePicture(dir / "999.png", 4, 4);  // an id the face never shows
  std::ostringstream err;
  const UserSkin skin = LoadUserSkin(dir.Path(), err);
  ASSERT_NE(skin.Find(faceId), nullptr) << err.str();
  EXPECT_EQ(skin.Find(faceId)->pixelWidth, 2 * face.width);
  EXPECT_EQ(skin.Find(key->pictureId), nullptr) << "wider than its key at scale 2";
  EXPECT_NE(err.str().find(std::to_string(key->pictureId) + ".png not used"), std::string::npos)
      << err.str();
  EXPECT_EQ(skin.Find(999), nullptr);
  // The file 999.png is a valid picture, so silence about it in err means it was passed over by
  // its id and not refused after a look.
  EXPECT_EQ(err.str().find("999"), std::string::npos) << "never opened";
}

// A FIFO, or a link to one, in a picture's place: refused at once. Read in
// a child that an alarm ends, so that a hang fails the test.
TEST(SkinFiles, APictureThatIsNoRegularFileIsRefusedWithoutWaiting) {
  TemporaryDirectory dir;
  const int faceId = FacePictureId(kLayoutPortrait);
  const std::optional<KeyPlace> key = KeyGeometry(kLayoutPortrait, KeyCellId{9, 0});
  ASSERT_TRUE(key);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A relative link target is resolved from the link's own folder, so this leads to the FIFO made
  // just above.
  std::filesystem::create_symlink("fifo", dir / (std::to_string(faceId) + ".png"));
  ASSERT_EQ(::mkfifo((dir / (std::to_string(key->pictureId) + ".png")).c_str(), 0600), 0);
  // Opening a FIFO to read normally waits for a writer, and there is none here. The child leaves
  // through _exit, which skips destructors, so the folder is removed by the parent alone.
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(10);
    std::ostringstream err;
    const UserSkin skin = LoadUserSkin(dir.Path(), err);
    const bool refused =
        skin.Empty() &&
        err.str().find(std::to_string(faceId) + ".png not used") != std::string::npos &&
        err.str().find("not a regular file") != std::string::npos;
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // SIGALRM ends a hung child by signal, which makes WIFEXITED false. A normal exit with status 1
  // means the load returned but did not refuse as expected.
  ASSERT_TRUE(WIFEXITED(status)) << "the skin's FIFO hung the start";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quillix::testing
