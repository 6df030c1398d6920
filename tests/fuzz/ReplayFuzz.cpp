// Replay files (one JSON object a line), as the game's --replay option reads them.
#include "level/LevelRunner.h"
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(replay) {
  QuietFuzzLog();
  std::vector<ReplayEvent> events;
  std::string error;
  const bool ok = LevelRunner::ParseReplay(std::string(AsText(data, size)), events, error);
  FUZZ_CHECK(ok == error.empty());
  for (std::size_t i = 1; ok && i < events.size(); ++i) FUZZ_CHECK(events[i - 1].frame <= events[i].frame);
}
