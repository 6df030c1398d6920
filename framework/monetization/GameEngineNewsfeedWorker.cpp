#include "framework/monetization/GameEngineNewsfeedWorker.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <system_error>

GameEngineNewsfeedWorker::GameEngineNewsfeedWorker(bool threaded) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  if (!threaded) return;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the jobs run where they are given, as they did before the worker.
  }
#endif
}

GameEngineNewsfeedWorker::~GameEngineNewsfeedWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void GameEngineNewsfeedWorker::Queue(std::function<void()> job) {
  if (!thread_.joinable()) {
    job();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void GameEngineNewsfeedWorker::Run() {
#if defined(__linux__)
  // The lowest priority of this thread alone: on a busy core the frames come first.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_.load() || !jobs_.empty(); });
    if (stopping_.load()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what the job held is freed here, not on the main thread
    lock.lock();
  }
}
