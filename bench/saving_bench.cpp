// What saving as work is done costs a running program: the program loop with
// and without a save each second (the most the window does while a program
// runs), in wall-clock steps per second, as the user waits for the run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "shell/batch/batch_mode.h"

namespace {

using quillix::BatchSession;

constexpr std::int64_t kStepsPerRun = 1000000;

// Saves the session's state file every second until stopped; counts the
// writes.
class SavingEverySecond {
 public:
  explicit SavingEverySecond(quillix::Session& session)
      : thread_([this, &session] {
          std::unique_lock<std::mutex> lock(mutex_);
          while (!cv_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
            lock.unlock();
            std::string error;
            if (session.SaveIfChanged(error)) ++saves_;
            lock.lock();
          }
        }) {}
  ~SavingEverySecond() {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  int Saves() const { return saves_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
  int saves_ = 0;
  std::thread thread_;
};

// The loop of the program benchmark (digit entry, STO + 1, DSE 2, GTO 1);
// argument 1 saves every second while it runs.
void BM_ProgramLoopWhileSaving(benchmark::State& state) {
  char folder[] = "/tmp/quillix_saving_bench_XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    BatchSession session;
    session.SessionOf().Start(std::filesystem::path(folder) / "s");
    session.Keys("g R/S f SST 1 1 STO + 1 f 5 2 GTO 1 g R/S");
    session.Keys("1 EEX 9 STO 2 GTO CHS 0 0 0");
    session.Machine().Work.StepBudget = kStepsPerRun;
    std::optional<SavingEverySecond> saving;
    if (state.range(0) == 1) saving.emplace(session.SessionOf());
    for (auto _ : state) session.Keys("R/S");
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(kStepsPerRun),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    if (saving) state.counters["saves"] = saving->Saves();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ProgramLoopWhileSaving)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

}  // namespace
