#include "progress/LevelResult.h"

#include "progress/PlayerProfile.h"

namespace LevelResult {

Star StarToStore(float timeLeft, const StarTimes& times, std::int32_t stored) {
  if (timeLeft >= times.gold) return kGold;
  if (timeLeft >= times.silver && (stored == kNone || stored >= kSilver)) return kSilver;
  if (timeLeft >= times.bronze && (stored == kNone || stored >= kBronze)) return kBronze;
  return kNone;
}

Star RecordWin(PlayerProfile& profile, std::string_view levelName, float timeLeft, const StarTimes& times,
               std::int32_t timeBonus) {
  Star star = kNone;
  if (timeBonus == 0) {
    star = StarToStore(timeLeft, times, profile.GetLevelStars(levelName));
    if (star != kNone) profile.SetLevelStars(levelName, star);
  }
  profile.LevelUnlock(levelName, false);
  return star;
}

}  // namespace LevelResult
