/*
 * Finds a level's replay files, reads the claim in a file name, plays a replay on the loaded level
 * and judges the outcome. PlayLoadedLevel drives the engine frame by frame, while a LevelRunner
 * added as a system feeds the input and reports the end. KeepsClaim then sets the ReplayOutcome
 * against the claim, using ClaimStar for the star it needs.
 */
#include "level/ReplayCheck.h"

#include "level/Game.h"
#include "level/LevelRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"

#include <algorithm>
#include <memory>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// The longest run of a level without a timer, seconds of game time.
constexpr double kLongestUntimedRun = 3600;

}  // namespace

// The whole stem has to match, so for Level_1 the file "Level_1-gold.jsonl" claims gold, but
// "Level_1-gold-2.jsonl" claims a plain win.
ReplayClaim ClaimOfReplay(const std::string& level, const fs::path& file) {
  const std::string stem = file.stem().string();
  for (auto [suffix, claim] :
       {std::pair{"-gold", ReplayClaim::Gold}, {"-silver", ReplayClaim::Silver}, {"-bronze", ReplayClaim::Bronze}})
    if (stem == level + suffix) return claim;
  return ReplayClaim::Win;
}

LevelResult::Star ClaimStar(ReplayClaim claim) {
  switch (claim) {
    case ReplayClaim::Gold:
      return LevelResult::kGold;
    case ReplayClaim::Silver:
      return LevelResult::kSilver;
    case ReplayClaim::Bronze:
      return LevelResult::kBronze;
    case ReplayClaim::Win:
      break;
  }
  return LevelResult::kNone;
}

const char* ClaimName(ReplayClaim claim) {
  switch (claim) {
    case ReplayClaim::Gold:
      return "gold";
    case ReplayClaim::Silver:
      return "silver";
    case ReplayClaim::Bronze:
      return "bronze";
    case ReplayClaim::Win:
      break;
  }
  return "win";
}

const char* StarName(LevelResult::Star star) {
  switch (star) {
    case LevelResult::kGold:
      return "gold";
    case LevelResult::kSilver:
      return "silver";
    case LevelResult::kBronze:
      return "bronze";
    case LevelResult::kNone:
      break;
  }
  return "none";
}

std::vector<fs::path> ReplaysOfLevel(const std::string& level, const std::vector<fs::path>& contentDirs) {
  std::vector<fs::path> found;
  std::set<std::string> names;
  for (const fs::path& dir : contentDirs) {
    std::error_code ec;
    std::vector<fs::path> here;
    // With the error code, a content folder that has no "replays" folder gives an empty range
    // instead of throwing.
    for (const auto& e : fs::directory_iterator(dir / "replays", ec)) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() != ".jsonl" || names.count(name)) continue;
      const std::string stem = e.path().stem().string();
      // The dash is part of the prefix: "Level_10-gold" begins with "Level_1" but not with
      // "Level_1-".
      if (stem == level || stem.rfind(level + "-", 0) == 0) here.push_back(e.path());
    }
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(here.begin(), here.end());
    for (const fs::path& p : here) {
      names.insert(p.filename().string());
      found.push_back(p);
    }
  }
  return found;
}

ReplayOutcome PlayLoadedLevel(Engine& engine, std::vector<ReplayEvent> replay, double maxSeconds) {
  ReplayOutcome out;
  Widget* gw = Widget::Find("Game");
  Game* game = gw ? gw->GetComponent<Game>() : nullptr;
  if (!game) {
    out.error = "the scene has no level controller";
    return out;
  }
  auto owned = std::make_unique<LevelRunner>(engine);
  // The engine takes ownership below and leaves `owned` empty, so this pointer is kept to read the
  // result.
  LevelRunner* runner = owned.get();
  engine.AddSystem(std::move(owned));
  runner->SetReplay(std::move(replay));
  // The level's own end decides; a run stops anyway a while after its timer ran out.
  const double dt = engine.options().frameTime;
  double overtime = 0;
  // Overtime grows only in frames where a running timer stands at zero or less: with 0.02 s frames
  // and a limit of 30, about 1500 more frames. An untimed level adds none and stops at
  // kLongestUntimedRun.
  for (double t = 0; !runner->ended() && t < kLongestUntimedRun && overtime < maxSeconds; t += dt) {
    engine.RunFrame(dt);
    if (!game->timeDisabled && game->timeLeft <= 0) overtime += dt;
  }
  out.ended = runner->ended();
  out.won = runner->won();
  out.saved = game->crittersSaved;
  out.required = game->crittersRequired;
  out.timeLeft = game->timeLeft;
  out.saidCannotBeWon = game->cannotBeWon;
  if (out.won) out.star = LevelResult::StarFor(game->timeLeft, {game->timeGold, game->timeSilver, game->timeBronze});
  return out;
}

bool KeepsClaim(ReplayClaim claim, const ReplayOutcome& outcome) {
  if (!outcome.ended || !outcome.won || outcome.saidCannotBeWon) return false;
  // The star must be equal, not just as good: a gold finish breaks a silver claim. A plain win
  // accepts any star, even kNone.
  return claim == ReplayClaim::Win || outcome.star == ClaimStar(claim);
}
