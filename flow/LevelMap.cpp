/*
 * Works out the level map's figures and scroll goal from plain values, the profile and two
 * callbacks, keeping no state of its own.
 */
#include "flow/LevelMap.h"

#include "progress/PlayerProfile.h"

#include <stdexcept>

int LevelMap::ProgressPercent(int gold, int silver, int bronze, int sceneCount) {
  // The menu scene is taken off: 11 scenes make 10 levels.
  const long long levels = static_cast<long long>(sceneCount) - 1;
  if (levels <= 0) return 0;
  const long long points = 3LL * gold + 2LL * silver + bronze;
  // Multiplying first keeps the precision: 4 gold, 2 silver and 1 bronze over 10 levels are 17
  // points, and 1700 / 30 gives 56.
  return static_cast<int>(100 * points / (3 * levels));
}

int LevelMap::FurthestOpenLevel(const PlayerProfile& profile, int levelCount) {
  // Counting down lets the highest open level win even if a lower one is locked.
  for (int n = levelCount; n > 1; --n)
    if (profile.IsLevelUnlocked("Level_" + std::to_string(n))) return n;
  return 1;
}

std::string LevelMap::ButtonName(int level) { return "ButtonLevel" + std::to_string(level); }

LevelMap::ScrollGoal LevelMap::ScrollTarget(const std::optional<std::string>& lastPlayedLevel, int furthestOpenLevel,
                                            const std::function<bool(std::string_view)>& buttonShown,
                                            const std::function<bool(std::string_view)>& levelInBuild) {
  if (lastPlayedLevel && !lastPlayedLevel->empty() && levelInBuild(*lastPlayedLevel)) {
    int n = 0;
    try {
      n = PlayerProfile::LevelNumber(*lastPlayedLevel);
    } catch (const std::invalid_argument&) {
      // Zero marks a name without a level number and leads to the furthest open level below.
      n = 0;
    }
    // The level after the next one shows best where the player goes on; near the end of
    // the map the next one, or the level itself.
    if (n > 0)
      for (int step : {2, 1, 0})
        if (std::string name = ButtonName(n + step); buttonShown(name)) return {name, false};
  }
  return {ButtonName(furthestOpenLevel), true};
}
