#include "framework/data/GameEngineAppConfigWorker.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// Writes the kept copy through a temporary file renamed over it. It is a cache: a copy lost
/// to a crash only means the next start reads the shipped document, so it is not flushed.
void WriteKeptCopy(const fs::path& file, std::string_view text, std::vector<LogEntry>& messages) {
  fs::path temporary = file;
  temporary += ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (out) {
      fs::rename(temporary, file, ec);
      if (!ec) return;
    }
  }
  fs::remove(temporary, ec);
  messages.push_back({LogLevel::Warning, "GameEngineAppConfig: could not keep the configuration as " + file.string()});
}

GameEngineAppConfigWorker::Parsed ParseText(const std::vector<std::uint8_t>& body, const fs::path& keptCopy,
                                            std::size_t maxKeptBytes) {
  GameEngineAppConfigWorker::Parsed parsed;
  // The body as text, a leading byte-order mark left out.
  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  parsed.bytes = text.size();
  try {
    auto document = std::make_shared<GameEnginePropertyList>();
    if (document->LoadFromString(text, parsed.messages)) parsed.document = std::move(document);
    // A document that did not read is freed here, not on the main thread.
  } catch (const std::exception& e) {
    parsed.document.reset();
    parsed.messages.push_back({LogLevel::Error, std::string("GameEngineAppConfig: reading failed: ") + e.what()});
  }
  if (parsed.document && !keptCopy.empty()) {
    if (maxKeptBytes > 0 && text.size() <= maxKeptBytes) {
      WriteKeptCopy(keptCopy, text, parsed.messages);
    } else {
      std::error_code ec;
      fs::remove(keptCopy, ec);
    }
  }
  return parsed;
}

}  // namespace

bool GameEngineAppConfigWorker::ParseJob::isDone() const {
  return result_.valid() && result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

GameEngineAppConfigWorker::Parsed GameEngineAppConfigWorker::ParseJob::Take() {
  if (!result_.valid()) return {};
  return result_.get();
}

GameEngineAppConfigWorker::GameEngineAppConfigWorker() {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had (a web page built without threads): the jobs run where they are
    // given, and a parse is done when it is handed back.
  }
}

GameEngineAppConfigWorker::~GameEngineAppConfigWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<GameEngineAppConfigWorker::ParseJob> GameEngineAppConfigWorker::Parse(std::vector<std::uint8_t> body,
                                                                                      fs::path keptCopy,
                                                                                      std::size_t maxKeptBytes) {
  // The body is freed on the worker once read.
  auto task = std::make_shared<std::packaged_task<Parsed()>>(
      [body = std::move(body), keptCopy = std::move(keptCopy), maxKeptBytes]() mutable {
        Parsed parsed = ParseText(body, keptCopy, maxKeptBytes);
        std::vector<std::uint8_t>().swap(body);
        return parsed;
      });
  auto job = std::make_shared<ParseJob>();
  job->result_ = task->get_future();
  Queue([task] { (*task)(); });
  return job;
}

void GameEngineAppConfigWorker::Release(std::shared_ptr<const GameEnginePropertyList> document) {
  if (!document) return;
  Queue([document = std::move(document)]() mutable { document.reset(); });
}

void GameEngineAppConfigWorker::Queue(std::function<void()> job) {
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

void GameEngineAppConfigWorker::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing is left to do
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();  // the job and what it holds end here, on the worker
  }
}
