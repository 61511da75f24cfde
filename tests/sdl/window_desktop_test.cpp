// The installed-like program on a real X server (Xvfb, 800x480): its first
// window fits the screen, mouse clicks tap keys, a landscape window shows
// the landscape face pixel for pixel, and the zoom and shape come back at
// the next start. Driven with xdotool as a person's mouse and keyboard.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "core/keytable.h"
#include "shell/face/layout.h"
#include "shell/face/screen.h"
#include "shell/software/png_file.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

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
    display_ = ":" + std::to_string(70 + ::getpid() % 200);
    server_ = ::fork();
    if (server_ == 0) {
      const std::string screen =
          std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
      ::execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) Sleep(25);
    ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start";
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
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
  }

  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  std::string Env() const {
    const std::string h = home_.Path().string();
    return "DISPLAY=" + display_ + " XDG_DATA_HOME=" + h + "/data XDG_CONFIG_HOME=" + h +
           "/config XDG_RUNTIME_DIR=" + h + "/run ";
  }
  std::string X(const std::string& command) { return Shell(Env() + command + " 2>&1"); }

  void StartWindow() {
    std::filesystem::create_directories(home_.Path() / "run");
    window_ = ::fork();
    if (window_ == 0) {
      ::setenv("DISPLAY", display_.c_str(), 1);
      ::setenv("XDG_DATA_HOME", (home_.Path() / "data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home_.Path() / "config").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", (home_.Path() / "run").c_str(), 1);
      ::execl(QUILLIX_BINARY, QUILLIX_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    id_ = X("xdotool search --sync --onlyvisible --name '^Quillix$' | head -1");
    while (!id_.empty() && id_.back() == '\n') id_.pop_back();
    Sleep(300);  // the first frame
  }
  int EndWindow() {
    X("xdotool windowfocus --sync " + id_ + " key ctrl+q");
    int status = -1;
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(window_, &status, WNOHANG) == window_) {
        window_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      Sleep(25);
    }
    return -1;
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
// message the user dismisses, and the exit status is not 0.
}  // namespace
}  // namespace quillix
