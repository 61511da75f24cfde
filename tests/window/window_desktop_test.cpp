// The installed-like program on a real X server (Xvfb, 800x480): its first
// window fits the screen, mouse clicks tap keys, a landscape window shows
// the landscape face pixel for pixel, and the zoom and shape come back at
// the next start. Driven with xdotool as a person's mouse and keyboard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/keytable.h"
#include "shell/face/layout.h"
#include "shell/face/screen.h"
#include "shell/software/png_file.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

// The calculator under test: this build's, or another named by
// QUILLIX_UNDER_TEST (an earlier build, to see a test fail there).
const char* Binary() {
  const char* other = std::getenv("QUILLIX_UNDER_TEST");
  return other != nullptr && *other != '\0' ? other : QUILLIX_BINARY;
}

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  ::pclose(pipe);
  return output;
}

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Xvfb picks a free display itself and says which once it is ready: a
    // number of a server killed earlier (its lock file left behind) is
    // never taken for a running one.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    server_ = ::fork();
    if (server_ == 0) {
      ::close(ready[0]);
      const std::string screen =
          std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
      const std::string fd = std::to_string(ready[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }
  void TearDown() override {
    if (window_ > 0) {
      // A window stuck in a dialog does not hear SIGTERM: it is killed.
      ::kill(window_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 200 && ::waitpid(window_, &status, WNOHANG) == 0; ++i) Sleep(25);
      if (::waitpid(window_, &status, WNOHANG) == 0) {
        ::kill(window_, SIGKILL);
        ::waitpid(window_, nullptr, 0);
      }
    }
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }

  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  std::string Env() const {
    const std::string h = home_.Path().string();
    return "DISPLAY=" + display_ + " XDG_DATA_HOME=" + h + "/data XDG_CONFIG_HOME=" + h +
           "/config XDG_RUNTIME_DIR=" + h + "/run ";
  }
  std::string X(const std::string& command) { return Shell(Env() + command + " 2>&1"); }

  void StartWindow(const std::vector<std::string>& args = {}, bool findIt = true) {
    std::filesystem::create_directories(home_.Path() / "run");
    std::filesystem::permissions(home_.Path() / "run", std::filesystem::perms::owner_all);
    window_ = ::fork();
    if (window_ == 0) {
      ::setenv("DISPLAY", display_.c_str(), 1);
      ::setenv("XDG_DATA_HOME", (home_.Path() / "data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home_.Path() / "config").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", (home_.Path() / "run").c_str(), 1);
      const int err = ::open((home_.Path() / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err, STDERR_FILENO);
      std::vector<const char*> argv = {Binary()};
      for (const std::string& a : args) argv.push_back(a.c_str());
      argv.push_back(nullptr);
      ::execv(Binary(), const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    if (!findIt) return;
    id_ = X("xdotool search --sync --onlyvisible --name '^Quillix$' | head -1");
    while (!id_.empty() && id_.back() == '\n') id_.pop_back();
    Sleep(300);  // the first frame
  }
  // The exit status once the window has ended, -1 when it has not within
  // `milliseconds` (or a signal killed it).
  int WaitForEnd(int milliseconds = 5000) {
    int status = -1;
    for (int i = 0; i < milliseconds / 25; ++i) {
      if (::waitpid(window_, &status, WNOHANG) == window_) {
        window_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      Sleep(25);
    }
    return -1;
  }
  int EndWindow() {
    X("xdotool windowfocus --sync " + id_ + " key ctrl+q");
    return WaitForEnd();
  }
  // A message box, found by its title: the toolkit may name it in a way xdotool's
  // search does not read, so the window tree is searched instead.
  std::string MessageBox(const std::string& title, int milliseconds = 10000) {
    for (int i = 0; i < milliseconds / 100; ++i) {
      std::istringstream tree(X("xwininfo -root -tree"));
      std::string line;
      while (std::getline(tree, line)) {
        if (line.find("\"" + title + "\"") == std::string::npos) continue;
        std::istringstream words(line);
        std::string id;
        words >> id;
        return id;
      }
      Sleep(100);
    }
    return "";
  }
  std::string StandardError() const {
    std::ifstream in(home_.Path() / "stderr");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path StateFile() const { return home_.Path() / "data/quillix/qllx121se"; }
  // Moves the data directory away and puts a file in its place: no
  // temporary can be made beside the state file, whoever runs the test.
  void BreakTheDataDirectory() {
    const std::filesystem::path data = home_.Path() / "data" / "quillix";
    std::filesystem::rename(data, home_.Path() / "data" / "moved");
    testing::WriteBytes(data, {'x'});
  }
  std::string Recall(const std::filesystem::path& file, const std::string& keys) {
    return Shell(std::string(Binary()) + " --state " + file.string() + " --keys '" + keys +
                 "' 2>&1");
  }
  Geometry WindowGeometry() {
    std::map<std::string, int> values;
    std::istringstream lines(X("xdotool getwindowgeometry --shell " + id_));
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
  }
  // Clicks the middle of a key of the face shown in a window of that size.
  void Click(const Geometry& g, int layout, KeyCellId cell) {
    const FaceSize face = FaceSizeOf(layout);
    const int scale = kDefaultScreen.scale;
    const double zoom = std::min(static_cast<double>(g.width) / (face.width * scale),
                                 static_cast<double>(g.height) / (face.height * scale));
    const double offsetX = (g.width - face.width * scale * zoom) / 2;
    const double offsetY = (g.height - face.height * scale * zoom) / 2;
    const Rect r = KeyGeometry(layout, cell)->rect.Scaled(scale);
    const int x = static_cast<int>(offsetX + (r.x + r.w / 2.0) * zoom);
    const int y = static_cast<int>(offsetY + (r.y + r.h / 2.0) * zoom);
    X("xdotool mousemove --window " + id_ + " " + std::to_string(x) + " " + std::to_string(y) +
      " click 1");
    Sleep(50);
  }

  testing::TemporaryDirectory home_;
  std::string display_;
  pid_t server_ = 0;
  pid_t window_ = 0;
  std::string id_;
};

TEST_F(DesktopTest, TheFaceFitsClicksTapTurnsAndIsRememberedAcrossStarts) {
  StartWindow();
  ASSERT_FALSE(id_.empty()) << "no window";
  const Geometry first = WindowGeometry();
  // The whole face is on the 800x480 screen.
  EXPECT_GE(first.x, 0);
  EXPECT_GE(first.y, 0);
  EXPECT_LE(first.x + first.width, kScreenWidth);
  EXPECT_LE(first.y + first.height, kScreenHeight);
  EXPECT_LT(first.width, first.height);  // the portrait face

  for (KeyCellId key : {DigitCell(2), kEnterCell, DigitCell(3), kAddCell}) {
    Click(first, kLayoutPortrait, key);
  }
  // A landscape window shows layout 1, as the batch screenshot draws it.
  X("xdotool windowmove --sync " + id_ + " 0 0");
  X("xdotool windowsize --sync " + id_ + " 640 428");
  Sleep(500);
  const std::filesystem::path shown = home_.Path() / "shown.png";
  const std::filesystem::path drawn = home_.Path() / "drawn.png";
  X("import -window " + id_ + " " + shown.string());
  Shell(std::string(QUILLIX_BINARY) + " --layout 1 --keys '2 ENTER 3 +' --screenshot " +
        drawn.string());
  std::string error;
  const std::optional<Picture> a = ReadPng(shown.string(), 0, {4096, 4096}, error);
  const std::optional<Picture> b = ReadPng(drawn.string(), 0, {4096, 4096}, error);
  ASSERT_TRUE(a && b) << error;
  ASSERT_EQ(a->pixelWidth, b->pixelWidth);
  ASSERT_EQ(a->pixelHeight, b->pixelHeight);
  std::size_t same = 0;
  for (std::size_t i = 0; i < a->pixels.size(); ++i) same += a->pixels[i] == b->pixels[i];
  EXPECT_GT(same, a->pixels.size() * 99 / 100) << same << " of " << a->pixels.size();

  EXPECT_EQ(EndWindow(), 0);
  StartWindow();
  const Geometry again = WindowGeometry();
  EXPECT_EQ(again.width, 640);  // landscape at zoom 1, as left
  EXPECT_EQ(again.height, 428);
  // Ctrl+R turns the device: the window is taller than wide again, shrunk
  // to stay on the screen.
  X("xdotool windowfocus --sync " + id_ + " key ctrl+r");
  Sleep(500);
  const Geometry turned = WindowGeometry();
  EXPECT_GT(turned.height, turned.width);
  EXPECT_LE(turned.height, kScreenHeight);
  EXPECT_EQ(EndWindow(), 0);
}

// A save that fails as the window closes is said in the window, in a
// message the user dismisses, and the exit status is 4. Ctrl+Q closes the
// window even while a message (ERROR 0) is shown.
TEST_F(DesktopTest, AFailedSaveIsShownAndMustBeDismissed) {
  StartWindow();
  ASSERT_FALSE(id_.empty());
  ASSERT_TRUE(std::filesystem::exists(StateFile()));
  X("xdotool windowfocus --sync " + id_ + " type '0i'");  // 1/x of 0: ERROR 0
  BreakTheDataDirectory();
  X("xdotool windowfocus --sync " + id_ + " key ctrl+q");
  const std::string box = MessageBox("Quillix: not saved");
  ASSERT_FALSE(box.empty()) << "no message in the window";
  Sleep(300);
  EXPECT_EQ(WaitForEnd(100), -1) << "it closed before the message was read";
  X("xdotool windowfocus " + box + " key Return");
  EXPECT_EQ(WaitForEnd(), 4);
  EXPECT_NE(StandardError().find("cannot write the state file"), std::string::npos);
}

// A signal while the message is shown (a shutdown, nobody to press OK)
// ends the window at once with 4; a window that a signal closed says the
// failure on stderr only and ends with 4 without waiting.
TEST_F(DesktopTest, ASignalNeverWaitsForAFailedSavesMessage) {
  StartWindow();
  ASSERT_FALSE(id_.empty());
  BreakTheDataDirectory();
  X("xdotool windowfocus --sync " + id_ + " key ctrl+q");
  ASSERT_FALSE(MessageBox("Quillix: not saved").empty());
  ::kill(window_, SIGTERM);
  EXPECT_EQ(WaitForEnd(2000), 4) << "a signal waited for the message";

  std::filesystem::remove(home_.Path() / "data" / "quillix");
  std::filesystem::rename(home_.Path() / "data" / "moved", home_.Path() / "data" / "quillix");
  StartWindow();
  ASSERT_FALSE(id_.empty());
  BreakTheDataDirectory();
  ::kill(window_, SIGTERM);
  EXPECT_EQ(WaitForEnd(2000), 4);
  EXPECT_TRUE(MessageBox("Quillix: not saved", 300).empty());
  EXPECT_NE(StandardError().find("cannot write the state file"), std::string::npos);
}

// A display lost while the failed save's message is shown ends the window
// with 4, and the failure is said once.
TEST_F(DesktopTest, ADisplayLostDuringTheNotSavedMessageSaysItOnce) {
  StartWindow();
  ASSERT_FALSE(id_.empty());
  BreakTheDataDirectory();
  X("xdotool windowfocus --sync " + id_ + " key ctrl+q");
  ASSERT_FALSE(MessageBox("Quillix: not saved").empty());
  ::kill(server_, SIGKILL);
  ::waitpid(server_, nullptr, 0);
  server_ = 0;
  std::filesystem::remove("/tmp/.X" + display_.substr(1) + "-lock");
  std::filesystem::remove("/tmp/.X11-unix/X" + display_.substr(1));
  EXPECT_EQ(WaitForEnd(), 4);
  const std::string err = StandardError();
  const std::size_t said = err.find("cannot write the state file");
  EXPECT_NE(said, std::string::npos) << err;
  EXPECT_EQ(err.find("cannot write the state file", said + 1), std::string::npos) << err;
  EXPECT_EQ(err.find("could not be written"), std::string::npos) << err;  // a second telling
  const std::size_t lost = err.find("the connection to the display was lost");
  EXPECT_NE(lost, std::string::npos) << err;
  EXPECT_EQ(err.find("the connection to the display was lost", lost + 1), std::string::npos) << err;
}

// A backup copied over the state file while the window is open is not
// written over: the window's next save keeps its work beside it, as
// FILE.conflict, and says so in a message; the window then ends with 4.
TEST_F(DesktopTest, ABackupCopiedOverTheOpenStateFileIsKept) {
  const std::filesystem::path backup = home_.Path() / "backup";
  ASSERT_EQ(Recall(backup, "9 STO 6"), "9.0000\n");
  StartWindow();
  ASSERT_FALSE(id_.empty());
  Sleep(1500);  // the window's first saves are done
  Shell("cp " + backup.string() + " " + StateFile().string());
  X("xdotool windowfocus --sync " + id_ + " type '42m5'");  // 42 STO 5
  const std::string box = MessageBox("Quillix: kept beside the state file");
  ASSERT_FALSE(box.empty()) << StandardError();
  X("xdotool windowfocus " + box + " key Return");
  EXPECT_EQ(EndWindow(), 4) << StandardError();
  const std::filesystem::path conflict = StateFile().string() + ".conflict";
  EXPECT_NE(StandardError().find("kept in " + conflict.string()), std::string::npos)
      << StandardError();
  EXPECT_EQ(testing::ReadBytes(StateFile()), testing::ReadBytes(backup));
  EXPECT_EQ(Recall(conflict, "RCL 5"), "42.0000\n");
}

// The work done in the window reaches the state file while the window is
// open: an X server that dies takes none of it.
TEST_F(DesktopTest, AKilledDisplayLosesNoWorkDoneASecondBefore) {
  StartWindow();
  ASSERT_FALSE(id_.empty());
  X("xdotool windowfocus --sync " + id_ + " type '42m5'");  // 42 STO 5
  Sleep(2000);
  ::kill(server_, SIGKILL);
  ::waitpid(server_, nullptr, 0);
  server_ = 0;
  // A killed server leaves its lock and socket behind.
  std::filesystem::remove("/tmp/.X" + display_.substr(1) + "-lock");
  std::filesystem::remove("/tmp/.X11-unix/X" + display_.substr(1));
  const int status = WaitForEnd();
  EXPECT_EQ(status, 1) << StandardError();
  EXPECT_EQ(Recall(StateFile(), "RCL 5"), "42.0000\n");
}

// A state file that cannot serve is refused before the face opens: a
// message to dismiss, and status 2.
TEST_F(DesktopTest, AStateFileThatCannotServeIsRefusedInAMessage) {
  std::filesystem::create_directories(home_.Path() / "folder");
  StartWindow({"--state", (home_.Path() / "folder").string()}, false);
  const std::string box = MessageBox("Quillix: state file refused");
  ASSERT_FALSE(box.empty()) << StandardError();
  EXPECT_EQ(X("xdotool search --onlyvisible --name '^Quillix$'"), "") << "the face opened";
  X("xdotool windowfocus " + box + " key Return");
  EXPECT_EQ(WaitForEnd(), 2);
  EXPECT_NE(StandardError().find("cannot serve as the state file"), std::string::npos);
}

// Ctrl+Shift+C puts on the X11 clipboard exactly what --list-program
// prints; Ctrl+Shift+V of that text in program mode, into an empty program
// memory, makes the same program again.
TEST_F(DesktopTest, TheProgramTravelsThroughTheClipboard) {
  const std::filesystem::path stateDir = StateFile().parent_path();
  std::filesystem::create_directories(stateDir);
  const std::string keyed = "g R/S f SST SQRT 1 STO + 1 RCL . 5 g SQRT f CHS 1 g GSB g R/S";
  Recall(StateFile(), keyed);
  const std::string listing =
      Shell(std::string(QUILLIX_BINARY) + " --state " + StateFile().string() + " --list-program");
  ASSERT_NE(listing.find("001:"), std::string::npos) << listing;

  StartWindow();
  ASSERT_FALSE(id_.empty());
  X("xdotool windowfocus --sync " + id_ + " key ctrl+shift+c");
  Sleep(200);
  EXPECT_EQ(X("timeout 5 xclip -o -selection clipboard"), listing);
  EXPECT_EQ(EndWindow(), 0);

  // An empty program memory (cleared by f PRGM: an empty listing is
  // refused), the listing on the clipboard, and the window in program mode.
  Recall(StateFile(), "g R/S f RDN g R/S");
  ASSERT_EQ(
      Shell(std::string(QUILLIX_BINARY) + " --state " + StateFile().string() + " --list-program"),
      "");
  const std::filesystem::path text = home_.Path() / "listing.txt";
  testing::WriteBytes(text, std::vector<std::uint8_t>(listing.begin(), listing.end()));
  X("xclip -selection clipboard -i " + text.string() + " >/dev/null");
  StartWindow();
  ASSERT_FALSE(id_.empty());
  X("xdotool windowfocus --sync " + id_ + " key g r ctrl+shift+v g r");
  Sleep(200);
  EXPECT_EQ(EndWindow(), 0);
  EXPECT_EQ(
      Shell(std::string(QUILLIX_BINARY) + " --state " + StateFile().string() + " --list-program"),
      listing);
}

// The clipboard is read whole, with its length: a NUL inside is seen (the
// text is no listing, and nothing of it is pasted, where the steps before
// the NUL were once pasted); a text larger than any listing is refused, and
// its owner still holds the whole of it; a listing that comes in many parts
// comes whole.
TEST_F(DesktopTest, TheClipboardIsReadWithItsLength) {
  const auto offer = [&](const std::string& bytes) {
    const std::filesystem::path file = home_.Path() / "clipboard.bin";
    testing::WriteBytes(file, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    X("xclip -selection clipboard -i " + file.string() + " >/dev/null");
    Sleep(100);
  };
  const auto listing = [&] {
    return Shell(std::string(QUILLIX_BINARY) + " --state " + StateFile().string() +
                 " --list-program");
  };
  std::filesystem::create_directories(StateFile().parent_path());
  Recall(StateFile(), "g R/S 7 g R/S");
  StartWindow();
  ASSERT_FALSE(id_.empty());
  // Program mode, paste; the message goes with a key; run mode again.
  const auto paste = [&](bool refused) {
    X("xdotool windowfocus --sync " + id_ + " key g r ctrl+shift+v");
    Sleep(300);
    X("xdotool windowfocus --sync " + id_ + (refused ? " key g g r" : " key g r"));
    Sleep(100);
  };
  const std::string withNul(
      "2\n3\0"
      "4\n",
      6);
  offer(withNul);
  paste(true);
  const std::string large = std::string(3 << 20, '1');
  offer(large);
  paste(true);
  EXPECT_EQ(X("timeout 5 xclip -o -selection clipboard | wc -c"),
            std::to_string(large.size()) + "\n");
  EXPECT_EQ(EndWindow(), 0);
  EXPECT_EQ(listing(), "001:      7\n");

  StartWindow();
  ASSERT_FALSE(id_.empty());
  offer(std::string(300000, '#') + "\n5\n");  // in parts, but whole
  paste(false);
  EXPECT_EQ(EndWindow(), 0);
  const std::string both = listing();
  EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 2) << both;
  EXPECT_NE(both.find("      5\n"), std::string::npos) << both;
  EXPECT_NE(both.find("      7\n"), std::string::npos) << both;
}

// A second start while the window is open asks that window to come forward,
// hears that it did, and ends with 255; the first keeps running. (Xvfb has
// no window manager, so what "forward" looks like is not seen here.)
TEST_F(DesktopTest, ASecondStartRaisesTheFirstWindow) {
  StartWindow();
  ASSERT_FALSE(id_.empty());
  const std::string second =
      X(std::string("sh -c 'timeout 20 ") + Binary() + " 2>&1; echo status $?'");
  EXPECT_NE(second.find("the calculator window already open was brought to the front"),
            std::string::npos)
      << second;
  EXPECT_NE(second.find("status 255"), std::string::npos) << second;
  EXPECT_EQ(WaitForEnd(100), -1) << "the first window ended";
  EXPECT_EQ(EndWindow(), 0);
}

// A screen reader's view, through the desktop's accessibility bus: a client
// on a session bus of its own (tests/window/atspi_client.py) starts the window,
// finds it, checks that every key is a named push button that clicks, that
// clicking 7 shows 7 in the display's text, that Tab sends a key's focus
// and that the turned window's buttons are those of the landscape face.
TEST_F(DesktopTest, AScreenReaderFindsEveryKeyAndFollowsClicksFocusAndTheTurn) {
  const std::string probe =
      "command -v dbus-run-session >/dev/null && /usr/bin/python3 -c "
      "\"import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi\" "
      ">/dev/null 2>&1 && echo yes";
  if (Shell(probe) != "yes\n") {
    GTEST_SKIP() << "dbus-run-session, /usr/bin/python3 or its Atspi typelib is missing "
                    "(scripts/install-deps.sh installs them)";
  }
  std::filesystem::create_directories(home_.Path() / "run");
  const std::string client = std::string(QUILLIX_SOURCE_DIR) + "/tests/window/atspi_client.py";
  const std::string report =
      X("timeout 120 dbus-run-session -- /usr/bin/python3 " + client + " " + QUILLIX_BINARY + " " +
        std::to_string(FaceKeyCount(kLayoutPortrait)) + " " +
        std::to_string(FaceKeyCount(kLayoutLandscape)));
  EXPECT_NE(report.find("all checks hold"), std::string::npos) << report;
}

}  // namespace
}  // namespace quillix
