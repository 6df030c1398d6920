#pragma once
// The search behind `critters-level solve`: plays a level headless again and again, each try
// giving abilities to critters at moments of its own, and keeps the try that wins with the
// most time left. The game is deterministic, so a try's input, written as a replay, wins the
// same way when it is played again; the best one is played once more to prove it.
//
// A try picks, every quarter of a second, with a chance drawn for the try, an ability still in
// stock and a critter that takes it, and touches the critter where it stands (the ability's
// key, the touch two frames later, as a player would). Half of the tries start from the most
// promising one so far instead (the best win, or before any win the try that saved the most
// critters): its touches moved a little in time, one left out, a few added. A try stops early when it can no longer
// beat the best (less time left) or when the level can no longer be won. Tries run in worker processes side by side,
// each with its own sequence of choices; the number of a worker and of its try decide a try's choices.

#include "level/ReplayEvent.h"

#include <string>
#include <vector>

struct SolveOptions {
  std::vector<std::string> contentDirs;
  /// Wall seconds to search.
  double seconds = 60;
  /// Worker processes; 0: one per core.
  int jobs = 0;
  /// Tries per worker at most (0: as many as the time allows). Each worker's tries follow
  /// from its seed, so a limit below what the time allows gives the same search every run.
  long long tries = 0;
  /// Where to write the best replay; empty: nowhere.
  std::string out;
  bool verbose = false;
};

struct SolveReport {
  /// The level's scene file (or the argument when it names none).
  std::string file;
  /// Why the search could not run; empty when it ran.
  std::string error;
  long long tries = 0;
  int workers = 0;
  double wallSeconds = 0;
  bool found = false;
  /// The best win: its time left, its star ("gold" ...), the touches it needs and its replay.
  float timeLeft = 0;
  std::string star;
  int touches = 0;
  std::vector<ReplayEvent> replay;
  /// The best win played once more from its replay ("won 7/7, 81.6 s left").
  std::string provedLine;
  bool proved = false;
  double triesPerSecond() const { return wallSeconds > 0 ? static_cast<double>(tries) / wallSeconds : 0; }
};

SolveReport SolveLevel(const std::string& scene, const SolveOptions& options);

/// The replay as its lines.
std::string ReplayText(const std::vector<ReplayEvent>& events);
