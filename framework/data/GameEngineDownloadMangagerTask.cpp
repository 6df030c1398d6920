/*
 * Gives back one slot of the batch, whichever download reports.
 */
#include "framework/data/GameEngineDownloadMangagerTask.h"

void GameEngineDownloadMangagerTask::DownloadDone(IGameEngineDownloadTask*) {
  if (downloadsActive > 0) --downloadsActive;
}
