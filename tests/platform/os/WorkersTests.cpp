// Jobs spread over worker processes: every result comes back in the order of the jobs, each
// job ran in a worker process (not here), a worker that dies costs only its own job, and with
// one worker the jobs run here.

#include "platform/os/Workers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

TEST(Workers, ResultsComeBackInTheOrderOfTheJobsFromWorkerProcesses) {
  struct Case {
    std::size_t jobs;
    int workers;
    bool here;  ///< the jobs run in this process
  };
  const pid_t self = getpid();
  for (const Case& c : {Case{12, 3, false}, Case{2, 8, false}, Case{5, 1, true}, Case{0, 4, true}}) {
    SCOPED_TRACE(testing::Message() << c.jobs << " jobs on " << c.workers);
    // Later jobs finish first, so the order is not the order of finishing.
    const auto results = Workers::Run(c.jobs, c.workers, [&](std::size_t i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(c.jobs - i) * 3));
      return std::to_string(i * i) + ":" + std::to_string(getpid());
    });
    ASSERT_EQ(results.size(), c.jobs);
    std::set<std::string> pids;
    for (std::size_t i = 0; i < c.jobs; ++i) {
      ASSERT_TRUE(results[i]) << i;
      const std::string& r = *results[i];
      EXPECT_EQ(r.substr(0, r.find(':')), std::to_string(i * i));
      pids.insert(r.substr(r.find(':') + 1));
    }
    if (c.jobs == 0) continue;
    EXPECT_EQ(pids.count(std::to_string(self)), c.here ? 1u : 0u);
    EXPECT_LE(pids.size(), static_cast<std::size_t>(c.workers));
  }
}

TEST(Workers, AWorkerThatDiesLeavesOnlyItsJobWithoutAResult) {
  const auto results = Workers::Run(6, 2, [](std::size_t i) -> std::string {
    if (i == 3) std::_Exit(1);
    return std::string(100000 + i, 'x');  // larger than a pipe holds at once
  });
  ASSERT_EQ(results.size(), 6u);
  EXPECT_FALSE(results[3]);
  for (std::size_t i : {0u, 1u, 2u, 4u, 5u}) {
    ASSERT_TRUE(results[i]) << i;
    EXPECT_EQ(results[i]->size(), 100000 + i);
  }
}
