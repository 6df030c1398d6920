#include "framework/monetization/GameEngineNewsfeedWorker.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

GameEngineNewsfeedWorker::GameEngineNewsfeedWorker() : thread_([this] { Run(); }) {}

GameEngineNewsfeedWorker::~GameEngineNewsfeedWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_one();
  thread_.join();
}

void GameEngineNewsfeedWorker::Queue(std::function<void()> job) {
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
