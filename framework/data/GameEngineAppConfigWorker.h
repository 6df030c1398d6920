#pragma once
// The configuration service's one worker thread.
//
// Everything else of the game runs on the main thread. Reading a downloaded configuration of
// several megabytes takes a couple of hundred milliseconds, and freeing one about half of
// that: far longer than a frame. So the service hands exactly those two jobs to this worker,
// and keeps them contained:
//   - a parse gets the response body moved in whole and hands back a fresh document whole, with the
//     messages of the load to be logged on the main thread; the main thread never sees a
//     half-read document. A document that reads is also written to the service's kept copy
//     (a file nothing else touches), so that writing it costs no frame either;
//   - a release gets a document that the service has replaced; the worker drops it;
//   - nothing else is shared: no logging, no engine, no other service from the worker.
// Jobs run one after the other, in the order given. Where no thread can be started (a web
// page built without threads), each job runs at once where it is given. A routine waits for a parse like for a
// web request (co_await WaitFor(job)); the result is taken on the main thread in a later frame.

#include "framework/data/GameEnginePropertyList.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class GameEngineAppConfigWorker {
 public:
  /// What a parse hands back.
  struct Parsed {
    /// The document read; null when the text is not a readable property list.
    std::shared_ptr<GameEnginePropertyList> document;
    /// The messages of the load and of keeping the copy, in order.
    std::vector<LogEntry> messages;
    /// Bytes of text read.
    std::size_t bytes = 0;
  };

  /// One parse: done once its result is ready.
  class ParseJob : public AsyncOperation {
   public:
    bool isDone() const override;
    /// The result, once done (main thread, once).
    Parsed Take();

   private:
    friend class GameEngineAppConfigWorker;
    std::future<Parsed> result_;
  };

  GameEngineAppConfigWorker();
  /// Runs the jobs still queued, then ends the thread.
  ~GameEngineAppConfigWorker();
  GameEngineAppConfigWorker(const GameEngineAppConfigWorker&) = delete;
  GameEngineAppConfigWorker& operator=(const GameEngineAppConfigWorker&) = delete;

  /// Reads the response body `body` (UTF-8, a leading byte-order mark left out) into a fresh
  /// document on the worker, and frees it there. When it reads and `keptCopy` is given, the
  /// text is written there (through `keptCopy` + ".tmp", renamed over it) when it is at
  /// most `maxKeptBytes` long (0: never); otherwise the kept copy is removed.
  std::shared_ptr<ParseJob> Parse(std::vector<std::uint8_t> body, std::filesystem::path keptCopy = {},
                                  std::size_t maxKeptBytes = 0);
  /// Drops `document` on the worker (it is freed there unless somebody else still holds it).
  void Release(std::shared_ptr<const GameEnginePropertyList> document);

 private:
  void Queue(std::function<void()> job);
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists; none where threads are not to be had
};
