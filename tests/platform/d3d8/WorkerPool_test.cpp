// The worker pool: every run calls the caller, lets each worker in at most once, never lets a
// worker into a run that has returned, and shares the run's work so that each item is done once.
#include "platform/d3d8/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(WorkerPool, EachItemIsDoneOnceAndOnlyTheLiveRunIsEntered) {
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    d3d8::WorkerPool pool(threads);
    ASSERT_EQ(pool.Threads(), threads);
    std::atomic<int> liveRun{-1};
    std::atomic<int> staleCalls{0};
    constexpr int kRuns = 3000, kItems = 16;
    for (int run = 0; run < kRuns; ++run) {
      liveRun = run;
      std::vector<std::atomic<int>> done(kItems);
      std::vector<std::atomic<int>> calls(static_cast<size_t>(threads));
      std::atomic<int> next{0};
      auto task = [&, run](int thread) {
        if (liveRun != run) ++staleCalls;
        ++calls[static_cast<size_t>(thread)];
        for (int k = next++; k < kItems; k = next++) ++done[static_cast<size_t>(k)];
      };
      pool.Run(task);
      liveRun = -1;
      for (int k = 0; k < kItems; ++k) ASSERT_EQ(done[static_cast<size_t>(k)], 1) << run;
      ASSERT_EQ(calls.back(), 1) << "the caller, last, every run";
      for (int t = 0; t + 1 < threads; ++t) ASSERT_LE(calls[static_cast<size_t>(t)], 1) << run;
    }
    EXPECT_EQ(staleCalls, 0);
  }
}

}  // namespace
