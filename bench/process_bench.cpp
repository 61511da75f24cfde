// The program as a process: batch start to answer against GNU dc doing the
// same sum, the two started in turn within one run, and the peak memory of a
// zoom-8 screenshot. Each child is timed by the kernel (wait4's rusage), so
// the figures are the child's own CPU time and its resident peak.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ChildUsage {
  bool ok = false;
  double cpuSeconds = 0;
  double peakMebibytes = 0;
};

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Runs `argv` with its output thrown away and waits for it.
ChildUsage RunChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ChildUsage usage;
  if (posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ) == 0) {
    int status = 0;
    rusage r{};
    if (wait4(pid, &status, 0, &r) == pid) {
      usage.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      usage.cpuSeconds = Seconds(r.ru_utime) + Seconds(r.ru_stime);
      usage.peakMebibytes = static_cast<double>(r.ru_maxrss) / 1024.0;
    }
  }
  posix_spawn_file_actions_destroy(&files);
  return usage;
}

std::filesystem::path Scratch() {
  return std::filesystem::temp_directory_path() / ("quillix-bench-" + std::to_string(getpid()));
}

// quillix --keys "2 ENTER 3 +" and dc -e "2 3 + p", one after the other in
// each iteration; CPU time of each, and the ratio.
void BM_BatchStartAgainstDc(benchmark::State& state) {
  const std::filesystem::path dir = Scratch();
  std::filesystem::create_directories(dir);
  const std::vector<std::string> quillix = {QUILLIX_BINARY, "--keys", "2 ENTER 3 +", "--state",
                                            (dir / "state").string()};
  const std::vector<std::string> dc = {"dc", "-e", "2 3 + p"};
  double ours = 0;
  double theirs = 0;
  bool ok = true;
  for (auto _ : state) {
    const ChildUsage a = RunChild(quillix);
    const ChildUsage b = RunChild(dc);
    ok = ok && a.ok && b.ok;
    ours += a.cpuSeconds;
    theirs += b.cpuSeconds;
  }
  std::filesystem::remove_all(dir);
  if (!ok) state.SkipWithError("quillix or dc failed");
  const auto n = static_cast<double>(state.iterations());
  state.counters["quillix ms"] = ours / n * 1e3;
  state.counters["dc ms"] = theirs / n * 1e3;
  state.counters["x dc"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_BatchStartAgainstDc)->Iterations(200)->Unit(benchmark::kMillisecond);

// --screenshot at zoom 8 of the largest screen: the child's peak resident
// memory.
void BM_Zoom8ScreenshotPeak(benchmark::State& state) {
  const std::filesystem::path dir = Scratch();
  std::filesystem::create_directories(dir);
  const std::vector<std::string> argv = {QUILLIX_BINARY,
                                         "--keys",
                                         "2",
                                         "--state",
                                         (dir / "state").string(),
                                         "--zoom",
                                         "8",
                                         "--screenshot",
                                         (dir / "face.png").string()};
  double peak = 0;
  bool ok = true;
  for (auto _ : state) {
    const ChildUsage u = RunChild(argv);
    ok = ok && u.ok;
    peak = std::max(peak, u.peakMebibytes);
  }
  std::filesystem::remove_all(dir);
  if (!ok) state.SkipWithError("the screenshot failed");
  state.counters["peak MiB"] = peak;
}
BENCHMARK(BM_Zoom8ScreenshotPeak)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
