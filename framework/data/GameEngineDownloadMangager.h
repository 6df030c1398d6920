#pragma once
// Runs batches of downloads with a limit on how many run at the same time:
//
//   auto task = GameEngineDownloadMangager::Instance()->NewDownloadTask();
//   task->downloads.push_back(myDownload);                  // an IGameEngineDownloadTask
//   GameEngineDownloadMangager::Instance()->ProcessTask(task);
//   // in myDownload, when done: task->DownloadDone(this); manager->ProcessTask(task);

#include "framework/core/GameEngineSingleton.h"
#include "framework/data/GameEngineDownloadMangagerTask.h"

#include <memory>

class GameEngineDownloadMangager : public GameEngineSingleton<GameEngineDownloadMangager> {
 public:
  /// A new empty batch (at most 8 at a time).
  std::shared_ptr<GameEngineDownloadMangagerTask> NewDownloadTask();
  /// Starts queued downloads, first in line first, until the queue is empty or the limit is
  /// reached. Nothing for no task, an aborted one, an empty queue or one at its limit. A null
  /// download in the queue is dropped with an error: it takes no slot.
  void ProcessTask(const std::shared_ptr<GameEngineDownloadMangagerTask>& task);
  /// Marks the batch aborted: started downloads go on, queued ones never start.
  void StopDownloads(const std::shared_ptr<GameEngineDownloadMangagerTask>& task);
};
