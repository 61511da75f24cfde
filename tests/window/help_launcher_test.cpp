/*
 * Checks the path from a help request to the desktop's opener: choosing the guide file, building
 * its URL with a section, and starting a program in the background. A small shell script takes the
 * opener's place and records its arguments in a file, which the tests wait for because the started
 * program runs on its own. The last test ties calculator states to sections and looks each section
 * up in the real guide.
 */
#include "shell/qt/help_launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/batch/batch_mode.h"
#include "shell/module_files.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

using testing::TemporaryDirectory;

// A stand-in for the desktop's opener that writes down what it was given.
class FakeOpener {
 public:
  explicit FakeOpener(const TemporaryDirectory& tmp, const char* name = "xdg-open")
      : program_(tmp / name), record_(tmp / "opened") {
    std::ofstream script(program_);
    // Arguments go one per line into a .part file that is then renamed, so the record never exists
    // half written. mv needs its full path because a test may leave PATH with nothing but the
    // temporary directory. Streaming a path puts it in double quotes, which the shell joins with
    // the .part after it.
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << record_ << ".part && /bin/mv " << record_
           << ".part " << record_ << "\n";
    script.close();
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }
  const std::filesystem::path& Program() const { return program_; }
  // What the opener received, once it has run.
  std::string Received() const {
    // Waits at most 500 times 10 ms, about 5 seconds; if no record appears the result is an empty
    // string, so the caller's comparison fails instead of hanging.
    for (int i = 0; i < 500 && !std::filesystem::exists(record_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(record_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path program_;
  std::filesystem::path record_;
};

TEST(HelpLauncher, StartsAProgramWithItsArguments) {
  TemporaryDirectory tmp;
  FakeOpener opener(tmp);
  std::string error;
  // The space checks that no shell splits the arguments: "one two" must arrive as a single line.
  ASSERT_TRUE(StartInBackground({opener.Program().string(), "one two", "three"}, error)) << error;
  EXPECT_EQ(opener.Received(), "one two\nthree\n");
}

TEST(HelpLauncher, AProgramThatIsMissingIsReported) {
  std::string error;
  EXPECT_FALSE(StartInBackground({"/nonexistent/quillix-opener"}, error));
  EXPECT_NE(error.find("cannot start /nonexistent/quillix-opener"), std::string::npos) << error;
}

TEST(HelpLauncher, FileUrlEscapesWhatAUrlCannotHold) {
  EXPECT_EQ(FileUrl("/usr/share/doc/quillix/quillix.html", "Main_Contents"),
            "file:///usr/share/doc/quillix/quillix.html#Main_Contents");
  // A # within the path becomes %23, so only the last # starts the fragment; é becomes its two
  // UTF-8 bytes, C3 and A9.
  EXPECT_EQ(FileUrl("/home/a b/#x%/é", "Top"), "file:///home/a%20b/%23x%25/%C3%A9#Top");
}

TEST(HelpLauncher, InstalledGuideComesFirst) {
  TemporaryDirectory tmp;
  const auto candidates = GuideCandidates(tmp / "bin" / "quillix");
  ASSERT_FALSE(candidates.empty());
  EXPECT_EQ(candidates[0], tmp / "share/doc/quillix/quillix.html");
  // Nothing is installed under the temporary directory yet, so a hit here can only be a later
  // candidate.
  EXPECT_EQ(FirstExisting(candidates).has_value(), candidates.size() > 1);  // the source tree's
  std::filesystem::create_directories(tmp / "share/doc/quillix");
  std::ofstream(tmp / "share/doc/quillix/quillix.html") << "<html></html>";
  EXPECT_EQ(FirstExisting(candidates), candidates[0]);
}

// F1's road: the guide of this source tree, at its contents, through
// xdg-open found in PATH.
TEST(HelpLauncher, OpenGuideHandsTheContentsToXdgOpen) {
  TemporaryDirectory tmp;
  FakeOpener opener(tmp);
  ::setenv("PATH", tmp.Path().c_str(), 1);
  std::ostringstream err;
  OpenGuide(err);
  EXPECT_EQ(err.str(), "");
  const std::string url = opener.Received();
  EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
  EXPECT_NE(url.find("/docs/quillix.html#Main_Contents\n"), std::string::npos) << url;
}

TEST(HelpLauncher, WithoutXdgOpenOnlyStderrHearsOfIt) {
  TemporaryDirectory tmp;
  ::setenv("PATH", tmp.Path().c_str(), 1);
  std::ostringstream err;
  OpenGuide(err);
  EXPECT_NE(err.str().find("cannot open the guide"), std::string::npos) << err.str();
}

// F1 opens the guide where it tells about what the calculator shows, and
// every section it names is in the guide.
TEST(HelpLauncher, HelpOpensAtTheSectionForTheMoment) {
  const struct {
    const char* keys;
    std::string_view section;
  } kCases[] = {
      {"2 ENTER 3 +", "Main_Contents"},
      {"0 1/x", "messages"},
      {"g R/S", "programming"},
      {"5 STO 1 MEM", "w-memory"},
      {"2 ENTER f SIN SQRT f CHS 1 f RCL", "Main_Contents"},
      {"2 ENTER f SIN SQRT RCL CHS SQRT", "matrices"},
  };
  std::ifstream file(std::string(QUILLIX_SOURCE_DIR) + "/docs/quillix.html");
  std::stringstream guide;
  guide << file.rdbuf();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    BatchSession batch;
    ASSERT_TRUE(batch.Keys(c.keys));
    batch.Settle();
    EXPECT_EQ(GuideSectionFor(batch.Machine()), c.section);
    // The closing quote makes the whole id match, not just its beginning.
    EXPECT_NE(guide.str().find("id=\"" + std::string(c.section) + "\""), std::string::npos);
  }
}

}  // namespace
}  // namespace quillix
