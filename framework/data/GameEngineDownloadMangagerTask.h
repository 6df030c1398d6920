#pragma once
// A batch of downloads run at most maxSimultanousDownloads at a time by
// GameEngineDownloadMangager::ProcessTask.

#include "framework/data/IGameEngineDownloadTask.h"

#include <cstdint>
#include <deque>
#include <memory>

class GameEngineDownloadMangagerTask {
 public:
  // Fields in declared order.
  std::int32_t maxSimultanousDownloads = 8;
  /// Downloads started and not yet done.
  std::int32_t downloadsActive = 0;
  /// The queue: downloads not started yet, first in line first.
  std::deque<std::shared_ptr<IGameEngineDownloadTask>> downloads;
  /// Set by StopDownloads: queued downloads are never started.
  bool IsAborted = false;

  /// A started download has finished (never below zero active).
  void DownloadDone(IGameEngineDownloadTask* download);
};
