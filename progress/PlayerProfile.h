#pragma once
// How far the player has come: for every level its best star, whether it has been completed,
// whether it was unlocked ahead of progress, and how many rewarded videos were watched toward
// unlocking it. These live in the save game (every write is saved at once); the profile also
// carries four hand-over values between the menu scene and the level scenes, in memory only.
//
// Level names are "Level_" + number; stored keys use the number:
//   "StarsLevel_" + N          best star: 0 none, 1 gold, 2 silver, 3 bronze
//   "UnlockedLevel_" + N       level N completed (what unlocks level N + 1)
//   "UnlockedLevelVideo_" + N  level N unlocked ahead of progress
//   "VideoWatchCount_" + N     rewarded videos watched toward unlocking level N

#include "framework/core/GameEngineSingleton.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PlayerProfile : public GameEngineSingleton<PlayerProfile> {
 public:
  static inline const TemplateAttribute templateAttribute{"PlayerProfile"};

  // Hand-over values, in memory only (declared order).
  /// The menu to open when the menu scene starts next ("MenuLevel"), or none.
  std::optional<std::string> returnToMenuAfterGame;
  /// The level last left through the summary's continue or the pause menu's abort, or none.
  std::optional<std::string> lastPlayedLevel;
  /// Extra seconds the next level starts with; a level played with a bonus earns no star.
  std::int32_t timeBonus = 0;
  /// Set when the player leaves a completed level with the summary's continue button.
  bool returnedFromGame = false;

  /// Writes `stars` (no comparison: the caller decides) and saves.
  void SetLevelStars(std::string_view levelName, std::int32_t stars);
  std::int32_t GetLevelStars(std::string_view levelName) const;
  /// True for every name.
  bool HasLevel(std::string_view levelName) const;
  /// Level 1 always; else unlocked ahead of progress, or the level before it completed.
  bool IsLevelUnlocked(std::string_view levelName) const;
  bool IsLevelCompleted(std::string_view levelName) const;
  std::int32_t VideoWatchCountForLevel(std::string_view levelName) const;
  /// Adds one watched video toward the level, saves, returns the new count.
  std::int32_t IncVideoWatchCountForLevel(std::string_view levelName);
  /// Marks the level unlocked ahead of progress (`byVideo`) or completed, and saves.
  void LevelUnlock(std::string_view levelName, bool byVideo);
  /// Levels in the build: its scene count minus the menu scene.
  int GetLevelCount() const;
  /// Counts over the levels of the build: gold, silver, bronze stars and completed levels.
  void GetAllLevelStars(int& gold, int& silver, int& bronze, int& completed) const;
  void ApplyPatch() {}

  /// The number in a level name ("Level_12" -> 12); raises std::invalid_argument for a name
  /// that has none.
  static int LevelNumber(std::string_view levelName);
  /// "Level_12" -> "Level 12".
  static std::string ReadableLevelName(std::string_view levelName);
};
