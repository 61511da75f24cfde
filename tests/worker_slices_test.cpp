// A run handed out in bounded slices, as a platform without threads runs it
// between its events, ends as the same run on a worker thread does.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "calculator_fixture.h"
#include "core/state.h"
#include "core/state_lock.h"
#include "keys/dispatch.h"
#include "keys/machine.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/headless_platform.h"
#include "shell/batch/key_tokens.h"

namespace quillix::testing {
namespace {

// Keeps the worker's run instead of starting a thread: the test runs it.
class SlicedPlatform : public HeadlessPlatform {
 public:
  void StartWorker(WorkerRun run) override { run_ = std::move(run); }
  // Runs the kept run to its end in slices of `limit`; the slices it took.
  int RunInSlices(const SliceLimit& limit) {
    int slices = 0;
    while (run_) {
      ++slices;
      if (!run_(limit)) run_ = nullptr;
    }
    return slices;
  }

 private:
  WorkerRun run_;
};

class WorkerSlicesTest : public ::testing::Test {
 protected:
  WorkerSlicesTest() { StartWithDefaults(machine); }

  void Tap(std::string_view sequence) { TapOn(machine, sequence, false); }

  // Taps on `m`; with `waitForRuns`, each key after the run the one before
  // started has ended on m's worker thread.
  static void TapOn(MachineState& m, std::string_view sequence, bool waitForRuns) {
    TokenError error;
    bool ok = false;
    for (const BatchAction& a : ParseKeySequence(sequence, error, ok)) {
      ASSERT_EQ(a.kind, BatchAction::Kind::Tap) << sequence;
      OnKeyPress(m, a.column, a.row);
      OnKeyRelease(m);
      if (waitForRuns) WaitForWorkerEnd(m);
    }
    ASSERT_TRUE(ok) << sequence;
  }

  SlicedPlatform platform;
  MachineState machine{platform};
};

constexpr std::string_view kSumTo100 =
    "g R/S f SST SQRT 1 0 0 STO 0 0 STO 1 f SST 1 RCL 0 STO + 1 f 5 0 GTO 1 RCL 1 g GSB g R/S";

TEST_F(WorkerSlicesTest, AProgramRunInSlicesOfTenStepsEndsWithTheSum) {
  Tap(kSumTo100);
  Tap("GSB SQRT");
  EXPECT_TRUE(machine.Work.ProgramRunning);
  // 100 rounds of five steps and the six around them, ten at a time.
  EXPECT_EQ(platform.RunInSlices(SliceLimit{10, -1}), 51);
  EXPECT_FALSE(machine.Work.WorkerActive);
  EXPECT_EQ(DisplayLine(machine), "5,050.0000");
}

TEST_F(WorkerSlicesTest, ASliceEndsAtItsDeadline) {
  // Summing to 1000 takes some thousands of steps: more than the steps
  // between two readings of the clock.
  Tap("g R/S f SST SQRT 1 0 0 0 STO 0 0 STO 1 f SST 1 RCL 0 STO + 1 f 5 0 GTO 1 RCL 1 g GSB g R/S");
  Tap("GSB SQRT");
  // The clock stands still past the deadline: each slice reads it once, at
  // its first reading after some steps, and gives up.
  EXPECT_GT(platform.RunInSlices(SliceLimit{-1, platform.NowMilliseconds()}), 1);
  EXPECT_EQ(DisplayLine(machine), "500,500.0000");
}

TEST_F(WorkerSlicesTest, SolveInSlicesFindsTheRootAWorkerThreadFinds) {
  const std::string keys = "g R/S f SST SQRT g SQRT 2 - g GSB g R/S 1 ENTER 2 f / SQRT";
  Tap(keys);
  EXPECT_GT(platform.RunInSlices(SliceLimit{1, -1}), 1);
  HeadlessPlatform threadedPlatform;  // runs on a worker thread
  MachineState threaded{threadedPlatform};
  StartWithDefaults(threaded);
  TapOn(threaded, keys, true);
  // The worker's last act, after the run's end was seen, is past before the
  // machine goes.
  threadedPlatform.JoinWorker();
  EXPECT_EQ(machine.X.re, threaded.X.re);
  EXPECT_EQ(DisplayLine(machine), DisplayLine(threaded));
}

// Batch mode runs a program itself, in slices: no thread is started for it,
// and its time limit still stops a loop that never ends.
TEST(BatchSlices, ARunInBatchModeStartsNoThreadAndStillStopsAtItsTimeLimit) {
  const auto threads = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator{});
  };
  const auto before = threads();
  BatchSession session;
  ASSERT_TRUE(session.Keys("g R/S f SST 1 1 + GTO 1 g R/S"));
  session.SetRunTimeout(0.2);
  ASSERT_TRUE(session.Keys("R/S"));
  EXPECT_TRUE(session.TimedOut());
  EXPECT_FALSE(session.Machine().Work.ProgramRunning);
  EXPECT_GT(session.Machine().X.re, 100.0);  // the loop went round
  EXPECT_EQ(threads(), before);
}

TEST_F(WorkerSlicesTest, AnUnlimitedSliceRunsTheWholeRun) {
  Tap(kSumTo100);
  Tap("GSB SQRT");
  EXPECT_EQ(platform.RunInSlices(SliceLimit{}), 1);
  EXPECT_EQ(machine.X.re, 5050.0);
}

}  // namespace
}  // namespace quillix::testing
