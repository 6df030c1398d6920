#pragma once
// The rules of the level map that do not depend on its objects: how much of the game's stars
// the player has earned, which level counts as the furthest open one, and which button the
// map scrolls to when it opens. The level selection menu and its buttons use them; they read
// the player's progress through the profile and the build list through the scene manager.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class PlayerProfile;

class LevelMap {
 public:
  /// Whole percent of the stars earned: a gold is worth three points, silver two, bronze
  /// one, out of three per level; `sceneCount` counts the build list with the menu scene.
  /// Worked in whole numbers, so a game with every level gold shows 100; 0 without levels.
  static int ProgressPercent(int gold, int silver, int bronze, int sceneCount);

  /// The highest level number of the build list that is open; 1 when the build has no
  /// levels (level 1 is always open).
  static int FurthestOpenLevel(const PlayerProfile& profile, int levelCount);

  /// The object name of level N's button ("ButtonLevel" + N).
  static std::string ButtonName(int level);

  /// Where the map scrolls when it opens: a button, brought into view or into the middle.
  struct ScrollGoal {
    std::string button;
    /// Glide the button into the middle of the map (else only as far as brings it into view).
    bool centre = false;
  };
  /// After a level (`lastPlayedLevel` names a level of the build list, with number n): the
  /// button of level n + 2, else n + 1, else n, the first of them that `buttonShown` reports,
  /// brought into view. Otherwise (nothing played yet, or a level that is no longer in the
  /// build) the button of the furthest open level, in the middle.
  static ScrollGoal ScrollTarget(const std::optional<std::string>& lastPlayedLevel, int furthestOpenLevel,
                                 const std::function<bool(std::string_view buttonName)>& buttonShown,
                                 const std::function<bool(std::string_view levelName)>& levelInBuild);
};
