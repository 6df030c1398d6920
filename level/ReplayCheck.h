#pragma once
// What a level's replay claims and whether a run keeps the claim.
//
// A replay's file name says what it proves: "<Level>-gold.jsonl", "<Level>-silver.jsonl" and
// "<Level>-bronze.jsonl" win the level with exactly that star; any other "<Level>.jsonl" or
// "<Level>-<name>.jsonl" wins it with any star. Replays stand in the "replays" folder of a
// content folder.

#include "level/ReplayEvent.h"
#include "progress/LevelResult.h"

#include <filesystem>
#include <string>
#include <vector>

class Engine;

enum class ReplayClaim { Win, Gold, Silver, Bronze };

/// The claim of a replay of `level` by its file name.
ReplayClaim ClaimOfReplay(const std::string& level, const std::filesystem::path& file);
/// The star a claim names; none for a plain win.
LevelResult::Star ClaimStar(ReplayClaim claim);
/// "win", "gold", "silver", "bronze".
const char* ClaimName(ReplayClaim claim);

/// The replays of `level` in the content folders, sorted by name within a folder, the first
/// folder's copy of a name winning. Level_1's are not Level_10's.
std::vector<std::filesystem::path> ReplaysOfLevel(const std::string& level,
                                                  const std::vector<std::filesystem::path>& contentDirs);

/// How a run of a level ended.
struct ReplayOutcome {
  bool ended = false;
  bool won = false;
  int saved = 0, required = 0;
  float timeLeft = 0;
  /// The star of a won run (none for a run that was lost, or a level without a timer).
  LevelResult::Star star = LevelResult::kNone;
  /// The level said during the run that it could no longer be won.
  bool saidCannotBeWon = false;
  /// Set when the level did not load or has no level controller.
  std::string error;
};

/// Plays the level loaded in `engine` with `replay` until it ends, or at most `maxSeconds` of
/// game time past its timer (a level without a timer: an hour in all).
ReplayOutcome PlayLoadedLevel(Engine& engine, std::vector<ReplayEvent> replay, double maxSeconds = 30);

/// Whether `outcome` keeps `claim` (a win during which the level said it could no longer be
/// won keeps none: that word was wrong).
bool KeepsClaim(ReplayClaim claim, const ReplayOutcome& outcome);
/// "gold", "silver", "bronze" or "none".
const char* StarName(LevelResult::Star star);
