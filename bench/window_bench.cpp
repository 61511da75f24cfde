// The desktop window as a person meets it, on an X server of its own
// (Xvfb): the time from starting the program to the first painted face
// (the display's background is read back from the server), and the window's
// CPU time and resident memory while it sits idle.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "shell/face/face_drawing.h"

namespace {

using Clock = std::chrono::steady_clock;

// An X server for the whole run, on a display it picks itself.
struct Server {
  pid_t pid = 0;
  std::string display;
  Server() {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    char c = 0;
    std::string number;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

Server& TheServer() {
  static Server server;
  return server;
}

// The calculator's window once it is mapped, or none.
std::optional<xcb_window_t> FindWindow(xcb_connection_t* c, xcb_window_t root) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (tree == nullptr) return std::nullopt;
  std::optional<xcb_window_t> found;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    xcb_get_property_reply_t* name = xcb_get_property_reply(
        c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
    if (name != nullptr) {
      const std::string text(static_cast<const char*>(xcb_get_property_value(name)),
                             xcb_get_property_value_length(name));
      if (text == "Quillix") found = children[i];
      free(name);
    }
  }
  free(tree);
  return found;
}

// The face is painted once the display shows its background: a point
// inside it, a tenth down the face's middle, has the display's colour.
bool FacePainted(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (g == nullptr) return false;
  const int x = g->width / 2;
  const int y = g->height / 10;
  free(g);
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr);
  if (image == nullptr) return false;
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, xcb_get_image_data(image), sizeof pixel);
  free(image);
  const quillix::Colour lcd = quillix::kLcdColour;
  const std::uint32_t rgb =
      (quillix::RedOf(lcd) << 16) | (quillix::GreenOf(lcd) << 8) | quillix::BlueOf(lcd);
  return (pixel & 0xFFFFFF) == rgb;
}

pid_t StartWindow(const std::filesystem::path& home) {
  std::filesystem::create_directories(home / "run");
  std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", TheServer().display.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    execl(QUILLIX_BINARY, QUILLIX_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void EndWindow(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// The process's CPU seconds so far and its resident memory, from /proc.
struct Usage {
  double cpuSeconds = 0;
  double residentMebibytes = 0;
};
Usage UsageOf(pid_t pid) {
  Usage usage;
  // The scheduler's count, in nanoseconds, of every thread of the process.
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double nanoseconds = 0;
    if (schedstat >> nanoseconds) usage.cpuSeconds += nanoseconds * 1e-9;
  }
  std::string line;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) usage.residentMebibytes = std::stod(line.substr(6)) / 1024;
  }
  return usage;
}

// From the start to the first painted face, a new home each time (the
// first start of a user); the median of the repetitions is the figure.
void BM_WindowStartToFirstFace(benchmark::State& state) {
  if (TheServer().display.empty()) return state.SkipWithError("Xvfb did not start");
  xcb_connection_t* c = xcb_connect(TheServer().display.c_str(), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("quillix-window-bench-" + std::to_string(getpid()));
  for (auto _ : state) {
    std::filesystem::remove_all(home);
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartWindow(home);
    bool painted = false;
    while (!painted && Clock::now() - start < std::chrono::seconds(20)) {
      const std::optional<xcb_window_t> window = FindWindow(c, root);
      painted = window && FacePainted(c, *window);
      if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    EndWindow(pid);
    if (!painted) state.SkipWithError("no face painted within 20 s");
  }
  std::filesystem::remove_all(home);
  xcb_disconnect(c);
}
BENCHMARK(BM_WindowStartToFirstFace)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The window left alone for five seconds once it has settled: its CPU time
// over them (a percentage of one core) and its resident memory.
void BM_WindowIdle(benchmark::State& state) {
  if (TheServer().display.empty()) return state.SkipWithError("Xvfb did not start");
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("quillix-idle-bench-" + std::to_string(getpid()));
  double cpu = 0;
  double resident = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(home);
    const pid_t pid = StartWindow(home);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const Usage before = UsageOf(pid);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const Usage after = UsageOf(pid);
    cpu = (after.cpuSeconds - before.cpuSeconds) / 5 * 100;
    resident = after.residentMebibytes;
    EndWindow(pid);
  }
  std::filesystem::remove_all(home);
  state.counters["idle CPU %"] = cpu;
  state.counters["RSS MiB"] = resident;
}
BENCHMARK(BM_WindowIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
