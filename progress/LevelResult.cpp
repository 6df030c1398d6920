/*
 * Judges a won run by its seconds left and writes the outcome to the player's profile. RecordWin
 * asks StarToStore, which asks StarFor; only RecordWin writes.
 */
#include "progress/LevelResult.h"

#include "progress/PlayerProfile.h"

namespace LevelResult {

Star StarFor(float timeLeft, const StarTimes& times) {
  if (timeLeft >= times.gold) return kGold;
  if (timeLeft >= times.silver) return kSilver;
  if (timeLeft >= times.bronze) return kBronze;
  return kNone;
}

Star StarToStore(float timeLeft, const StarTimes& times, std::int32_t stored) {
  // A better star than the stored one, or the same again; gold whatever was stored.
  const Star star = StarFor(timeLeft, times);
  if (star == kNone || star == kGold) return star;
  // Lower numbers are better stars: over a stored bronze (3) a silver run (2) is stored, while
  // over a stored silver a bronze run gives kNone.
  return stored == kNone || stored >= star ? star : kNone;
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
