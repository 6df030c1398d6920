#pragma once
// What a won level leaves in the player's progress: the level is marked completed (which opens
// the next one), and the run's star is stored when it is at least as good as the stored one.
// A run played with extra time from a video earns no star. Every write is saved at once, so a
// win is on disk before anything offers to go on.

#include <cstdint>
#include <string_view>

class PlayerProfile;

namespace LevelResult {

/// Stored star values: 0 none, 1 gold, 2 silver, 3 bronze.
enum Star : std::int32_t { kNone = 0, kGold = 1, kSilver = 2, kBronze = 3 };

struct StarTimes {
  float gold = 90, silver = 60, bronze = 30;
};

/// The best star `timeLeft` seconds left reach: a star's time counts as reached when at least
/// that much time is left. The running star in the level and the summary both judge by this.
Star StarFor(float timeLeft, const StarTimes& times);

/// The star this run stores over `stored`, or kNone when it earns none or would make the
/// stored one worse. Gold is stored whatever was stored before.
Star StarToStore(float timeLeft, const StarTimes& times, std::int32_t stored);

/// Records a won level in `profile`: the star (only when `timeBonus` is 0) and the completion.
/// Returns the star stored, kNone when none was.
Star RecordWin(PlayerProfile& profile, std::string_view levelName, float timeLeft, const StarTimes& times,
               std::int32_t timeBonus);

}  // namespace LevelResult
