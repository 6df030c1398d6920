/*
 * Starts the queued downloads of a batch up to its limit. Nothing here waits for a download: each
 * one must report DownloadDone and then call ProcessTask again, or the rest of the queue stays
 * where it is.
 */
#include "framework/data/GameEngineDownloadMangager.h"

#include "platform/core/Log.h"

REGISTER_COMPONENT(GameEngineDownloadMangager) {}

std::shared_ptr<GameEngineDownloadMangagerTask> GameEngineDownloadMangager::NewDownloadTask() {
  return std::make_shared<GameEngineDownloadMangagerTask>();
}

void GameEngineDownloadMangager::ProcessTask(const std::shared_ptr<GameEngineDownloadMangagerTask>& task) {
  if (!task || task->IsAborted) return;
  while (!task->downloads.empty() && task->downloadsActive < task->maxSimultanousDownloads && !task->IsAborted) {
    std::shared_ptr<IGameEngineDownloadTask> next = std::move(task->downloads.front());
    task->downloads.pop_front();
    // A null download would never report done and would hold its slot for good.
    if (!next) {
      Log::Error("GameEngineDownloadMangager: a null download in the queue is refused");
      continue;
    }
    // Counted before the start, so a download that finishes inside Download gives back a slot
    // already taken.
    ++task->downloadsActive;
    next->Download(task);
  }
}

void GameEngineDownloadMangager::StopDownloads(const std::shared_ptr<GameEngineDownloadMangagerTask>& task) {
  if (task) task->IsAborted = true;
}
