#pragma once
// `critters --verify-replays`: every replay of every level of the build list, played headless
// in worker processes side by side, each in an engine of its own with a temporary data folder
// (nothing reaches the player's progress). Prints one row per replay in a stable order (the
// build list's, then the replays' names):
//
//   level     replay                  claim   result       star    time left
//   Level_4   Level_4-gold.jsonl      gold    won 10/10    gold    83.4
//
// then a closing line, and returns 0 when every replay keeps its claim, 1 when one does not.

#include "app/CommandLine.h"

#include <filesystem>
#include <string>
#include <vector>

/// One replay to play.
struct ReplayJob {
  std::string level;
  std::filesystem::path file;
};

/// Every replay of every level of the build list of an engine made with `options`.
std::vector<ReplayJob> ReplayJobs(const CommandLine& options);

/// Plays the jobs and prints the table; returns the exit status.
int VerifyReplays(const CommandLine& options);
