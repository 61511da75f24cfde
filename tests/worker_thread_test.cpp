// The worker thread is started once and serves every run after it: each run
// sees what the one before it wrote (ThreadSanitizer checks the hand-over),
// and Join waits for the run handed last.
#include "shell/worker_thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "shell/batch/batch_mode.h"

namespace quillix::testing {
namespace {

TEST(WorkerThread, OneThreadServesEveryRunInTurn) {
  std::vector<int> seen;  // written by the runs only, read here after Join
  std::set<std::thread::id> threads;
  {
    WorkerThread worker;
    for (int run = 0; run < 500; ++run) {
      worker.Start([&, run, slices = 0](const SliceLimit&) mutable {
        threads.insert(std::this_thread::get_id());
        if (++slices < 3) return true;  // more slices of the same run
        seen.push_back(run);
        return false;
      });
    }
    worker.Join();
    ASSERT_EQ(seen.size(), 500u);
    for (int run = 0; run < 500; ++run) ASSERT_EQ(seen[run], run);
  }
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(WorkerThread, JoinWaitsForTheRunHandedLast) {
  WorkerThread worker;
  bool done = false;
  worker.Start([&](const SliceLimit&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    return false;
  });
  worker.Join();
  EXPECT_TRUE(done);
}

// SOLVE and the integral keyed again and again, each on the reused worker,
// give the same answers every time.
TEST(WorkerThread, SolvesAndIntegralsKeyedAgainAndAgainAgree) {
  BatchSession session;
  ASSERT_TRUE(session.Keys("g R/S f SST 10^X g SQRT * 1 0 - g GSB g R/S"));
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(session.Keys("1 ENTER 2 f / 10^X"));
    ASSERT_NEAR(session.Machine().X.re, std::cbrt(10.0), 1e-9);
    ASSERT_TRUE(session.Keys("0 ENTER 2 f * 10^X"));
    ASSERT_NEAR(session.Machine().X.re, 4.0 - 20.0, 1e-4);  // x^4/4 - 10x from 0 to 2
  }
}

}  // namespace
}  // namespace quillix::testing
