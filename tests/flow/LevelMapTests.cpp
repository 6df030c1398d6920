/*
 * Checks the level map's calculations without opening a menu: the share of stars earned, the
 * button to scroll to and the furthest open level. The first two run through tables of cases, with
 * lambdas in place of the map and the build list. The last reads stored progress, so it runs on an
 * engine with a profile and a build list of five levels.
 */
#include "flow/LevelMap.h"
#include "progress/PlayerProfile.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct ProgressCase {
  const char* what;
  // sceneCount includes the menu, so there is one level fewer than scenes; 0 and 1 both mean no
  // levels and must give 0 percent.
  int gold, silver, bronze, sceneCount;
  int percent;
};

}  // namespace

TEST(LevelMapProgress, PercentOfTheStarsEarnedInWholeNumbers) {
  // Gold counts three stars, silver two and bronze one, out of three per level, and the fraction
  // is dropped: a gold and a bronze in three levels make 4 of 9, or 44.4, hence 44.
  const ProgressCase cases[] = {
      {"three levels, one gold and one bronze", 1, 0, 1, 4, 44},
      {"nothing earned yet", 0, 0, 0, 6, 0},
      {"every level of five gold", 5, 0, 0, 6, 100},
      {"every level of 33 gold", 33, 0, 0, 34, 100},
      {"every level of 100 gold", 100, 0, 0, 101, 100},
      {"five levels all bronze", 0, 0, 5, 6, 33},
      {"five levels all silver", 0, 5, 0, 6, 66},
      {"one level, silver", 0, 1, 0, 2, 66},
      {"no levels in the build (menu only)", 0, 0, 0, 1, 0},
      {"an empty build list", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LevelMap::ProgressPercent(c.gold, c.silver, c.bronze, c.sceneCount), c.percent) << c.what;
}

TEST(LevelMapScrollTarget, PicksTheButtonAfterTheNextOneAndFallsBackToTheFurthestOpenLevel) {
  // Buttons 1 to 7 are on the map; levels 1 to 7 are in the build.
  const auto shown = [](std::string_view button) {
    static const std::set<std::string, std::less<>> buttons = {
        "ButtonLevel1", "ButtonLevel2", "ButtonLevel3", "ButtonLevel4", "ButtonLevel5", "ButtonLevel6", "ButtonLevel7"};
    return buttons.count(button) > 0;
  };
  // The prefix test has to come first: substr(6) would throw on a name as short as "Menu".
  const auto inBuild = [&](std::string_view level) {
    return level.starts_with("Level_") && shown("ButtonLevel" + std::string(level.substr(6)));
  };
  struct Case {
    const char* what;
    std::optional<std::string> lastPlayed;
    int furthestOpen;
    const char* target;
    bool centre;
  };
  // Where a played level decides, furthestOpen differs from the target's number, so a wrong
  // fallback would show.
  const Case cases[] = {
      {"back from level 5: two further", "Level_5", 3, "ButtonLevel7", false},
      {"back from level 6: the last button", "Level_6", 3, "ButtonLevel7", false},
      {"back from the last level: itself", "Level_7", 3, "ButtonLevel7", false},
      {"back from level 1", "Level_1", 2, "ButtonLevel3", false},
      {"nothing played: the furthest open level", std::nullopt, 4, "ButtonLevel4", true},
      {"an empty name counts as nothing played", "", 2, "ButtonLevel2", true},
      {"a level no longer in the build", "Level_12", 5, "ButtonLevel5", true},
      {"a name that is no level", "Menu", 6, "ButtonLevel6", true},
  };
  for (const auto& c : cases) {
    const LevelMap::ScrollGoal goal = LevelMap::ScrollTarget(c.lastPlayed, c.furthestOpen, shown, inBuild);
    EXPECT_EQ(goal.button, c.target) << c.what;
    EXPECT_EQ(goal.centre, c.centre) << c.what;
  }
}

class LevelMapProfileTest : public EngineTest {
 protected:
  void SetUp() override {
    env.WriteContent("build.json", R"({"scenes": ["Menu", "Level_1", "Level_2", "Level_3", "Level_4", "Level_5"]})");
    profile = PlayerProfile::Instance();
    ASSERT_NE(profile, nullptr);
  }
  PlayerProfile* profile = nullptr;
};

// The second argument limits the levels considered: with Level_5 opened by video, 5 gives level 5,
// but 4 leaves it out and gives 3, the one after the two completed.
TEST_F(LevelMapProfileTest, TheFurthestOpenLevelFollowsCompletionAndVideoUnlocks) {
  EXPECT_EQ(LevelMap::FurthestOpenLevel(*profile, 5), 1);  // a fresh install
  profile->LevelUnlock("Level_1", false);
  profile->LevelUnlock("Level_2", false);
  EXPECT_EQ(LevelMap::FurthestOpenLevel(*profile, 5), 3);
  profile->LevelUnlock("Level_5", true);  // ahead of progress
  EXPECT_EQ(LevelMap::FurthestOpenLevel(*profile, 5), 5);
  // A completed last level opens nothing beyond the build.
  EXPECT_EQ(LevelMap::FurthestOpenLevel(*profile, 4), 3);
  EXPECT_EQ(LevelMap::FurthestOpenLevel(*profile, 0), 1);
}
