/*
 * Pins down where a job runs, on the worker's own thread or at once inside Start, and what becomes
 * of jobs when the worker is destroyed. Start hands back a shared job that outlives the worker,
 * and its result is read only once isDone is true.
 */
#include "framework/monetization/GameEngineNewsfeedWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

struct WhereItRan {
  std::thread::id thread;
};

TEST(NewsfeedWorkerTest, AJobRunsOnTheWorkersThreadOrAtOnceWhereItIsGiven) {
  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "threaded" : "at once");
    GameEngineNewsfeedWorker worker(threaded);
    auto job = worker.Start<WhereItRan>([](const std::atomic<bool>&) { return WhereItRan{std::this_thread::get_id()}; });
    if (!threaded) {
      EXPECT_TRUE(job->isDone());
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!job->isDone() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(job->isDone());
    EXPECT_EQ(job->result().thread == std::this_thread::get_id(), !threaded);
  }
}

TEST(NewsfeedWorkerTest, EndingTheWorkerStopsTheRunningJobAndDropsTheRest) {
  std::atomic<bool> started{false};
  std::shared_ptr<GameEngineNewsfeedWorker::Job<int>> running, queued;
  {
    GameEngineNewsfeedWorker worker(true);
    // The job has to watch the flag itself, or it would loop without end. It does return 1 after
    // the stop, yet must not count as done.
    running = worker.Start<int>([&](const std::atomic<bool>& stopping) {
      started = true;
      while (!stopping.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return 1;
    });
    // Waits behind the first job, which ends only when the worker does.
    queued = worker.Start<int>([](const std::atomic<bool>&) { return 2; });
    while (!started.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(running->isDone());
  EXPECT_FALSE(queued->isDone());
}

}  // namespace
