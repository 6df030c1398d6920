#pragma once
// One download queued in a GameEngineDownloadMangagerTask. Download starts it; when it has
// finished it calls the batch's DownloadDone and the owner calls ProcessTask again.

#include <memory>

class GameEngineDownloadMangagerTask;

class IGameEngineDownloadTask {
 public:
  virtual ~IGameEngineDownloadTask() = default;
  /// Starts the download; `task` is the batch it belongs to.
  virtual void Download(std::shared_ptr<GameEngineDownloadMangagerTask> task) = 0;
};
