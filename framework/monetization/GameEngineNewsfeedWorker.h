#pragma once
// The newsfeed's picture worker: one thread, at the lowest priority the system grants, that
// decodes, scales, encodes and caches downloaded pictures so that none of it costs a frame.
// The game never waits for it: a routine waits for a job like for a web request
// (co_await WaitFor(job)) and takes the result on the main thread in a later frame.
//
// Jobs share nothing with the rest of the game: each gets its bytes moved in and hands back
// its picture, its texture and the messages to be logged on the main thread. Jobs run one
// after the other, in the order given. Ending the worker drops the jobs not started and asks
// the running one to stop at its next step, so quitting never waits for a whole picture.
// Where no thread can be started (a web page built without threads), and in a run that must
// repeat exactly (headless, or a window at the fixed frame time: a job done a frame sooner or
// later would show the newsfeed in another frame), each job runs at once where it is given.

#include "platform/core/Log.h"
#include "platform/core/Routine.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class GameEngineNewsfeedWorker {
 public:
  /// Something a job hands back; done once `isDone()`.
  template <typename Result>
  class Job : public AsyncOperation {
   public:
    bool isDone() const override { return done_.load(std::memory_order_acquire); }
    /// The result, once done (main thread).
    Result& result() { return result_; }

   private:
    friend class GameEngineNewsfeedWorker;
    std::atomic<bool> done_{false};
    Result result_{};
  };

  /// `threaded` false: every job runs at once where it is given.
  explicit GameEngineNewsfeedWorker(bool threaded = true);
  /// Drops the jobs not started, stops the running one at its next step, ends the thread.
  ~GameEngineNewsfeedWorker();
  GameEngineNewsfeedWorker(const GameEngineNewsfeedWorker&) = delete;
  GameEngineNewsfeedWorker& operator=(const GameEngineNewsfeedWorker&) = delete;

  /// Runs `work(stopping)` on the worker; `stopping` turns true when the worker is ending, and
  /// the work returns at its next step then. A job dropped that way never becomes done.
  template <typename Result>
  std::shared_ptr<Job<Result>> Start(std::function<Result(const std::atomic<bool>& stopping)> work) {
    auto job = std::make_shared<Job<Result>>();
    Queue([this, job, work = std::move(work)] {
      job->result_ = work(stopping_);
      if (!stopping_.load()) job->done_.store(true, std::memory_order_release);
    });
    return job;
  }

 private:
  void Queue(std::function<void()> job);
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // last: starts once everything above exists; none where threads are not to be had
};
