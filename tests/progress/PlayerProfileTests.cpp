/*
 * Checks how a player's progress is kept: which levels are open or completed, their stars and
 * video counts, and what a win records. Each test gets a fresh engine with its own data folder,
 * changes progress through the profile singleton, then asks the profile again or reads
 * gameData.plist back from disk. The second look tells a value that was saved at once from one
 * that lives only in memory.
 */
#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineStorage.h"
#include "progress/GameProfile.h"
#include "progress/LevelResult.h"
#include "progress/PlayerProfile.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class PlayerProfileTest : public EngineTest {
 protected:
  void SetUp() override {
    // Six scenes, but GetLevelCount gives 5: Menu is no level. The list is written before the
    // profile is fetched, so the level rules below work on these scenes.
    env.WriteContent("build.json", R"({"scenes": ["Menu", "Level_1", "Level_2", "Level_3", "Level_4", "Level_5"]})");
    profile = PlayerProfile::Instance();
    ASSERT_NE(profile, nullptr);
  }
  GameEnginePropertyList& Store() { return GameEngineStorage::Instance()->plist; }
  /// The store as the next run reads it from disk.
  GameEnginePropertyList OnDisk() {
    // Loaded into a separate document, so a change that sits only in the live store is not found
    // here. The check is EXPECT because ASSERT cannot be used in a function that returns a value;
    // after a failed load the test is marked failed but goes on.
    GameEnginePropertyList d;
    EXPECT_TRUE(
        d.LoadFromFile(GameEngineStorage::GetInternalStoragePath("gameData.plist"), GameEngineStorage::StorageKey()));
    return d;
  }
  PlayerProfile* profile = nullptr;
};

}  // namespace

TEST_F(PlayerProfileTest, AFreshInstallHasOnlyTheFirstLevelOpen) {
  EXPECT_EQ(profile->GetLevelCount(), 5);
  EXPECT_TRUE(profile->IsLevelUnlocked("Level_1"));
  for (int n = 2; n <= 5; ++n) EXPECT_FALSE(profile->IsLevelUnlocked("Level_" + std::to_string(n))) << n;
  // Starting at -1 shows that the call sets the values itself: left untouched they would add up to
  // -4, not 0.
  int gold = -1, silver = -1, bronze = -1, completed = -1;
  profile->GetAllLevelStars(gold, silver, bronze, completed);
  EXPECT_EQ(gold + silver + bronze + completed, 0);
  EXPECT_FALSE(profile->returnToMenuAfterGame.has_value());
  EXPECT_FALSE(profile->lastPlayedLevel.has_value());
  EXPECT_EQ(profile->timeBonus, 0);
  EXPECT_FALSE(profile->returnedFromGame);
}

TEST_F(PlayerProfileTest, CompletingALevelOpensTheNextWithOrWithoutAStar) {
  // The key UnlockedLevel_3 records that level 3 is completed, and that is what opens level 4.
  // Whether level 3 is open depends in the same way on level 2.
  profile->LevelUnlock("Level_3", false);
  EXPECT_TRUE(profile->IsLevelCompleted("Level_3"));
  EXPECT_TRUE(profile->IsLevelUnlocked("Level_4"));
  EXPECT_FALSE(profile->IsLevelUnlocked("Level_3"));  // level 2 is not completed
  EXPECT_EQ(profile->GetLevelStars("Level_3"), 0);
  EXPECT_TRUE(OnDisk().getBool("UnlockedLevel_3", false));  // saved at once
}

TEST_F(PlayerProfileTest, ALevelUnlockedByVideoStaysOpenWhileTheOneBeforeStaysIncomplete) {
  // With true the unlock goes under a key of its own, UnlockedLevelVideo_5, so level 5 opens while
  // neither it nor level 4 counts as completed.
  profile->LevelUnlock("Level_5", true);
  EXPECT_TRUE(profile->IsLevelUnlocked("Level_5"));
  EXPECT_FALSE(profile->IsLevelCompleted("Level_4"));
  EXPECT_FALSE(profile->IsLevelCompleted("Level_5"));
  EXPECT_TRUE(OnDisk().getBool("UnlockedLevelVideo_5", false));
}

TEST_F(PlayerProfileTest, StarsAreCountedByKindAndUnknownValuesNowhere) {
  profile->SetLevelStars("Level_1", 1);
  profile->SetLevelStars("Level_2", 2);
  profile->SetLevelStars("Level_3", 3);
  profile->SetLevelStars("Level_4", 7);
  profile->SetLevelStars("Level_9", 1);  // beyond the build: not counted
  // Completion is counted apart from stars: four levels of the build have a star value by now, but
  // only these two are completed, so the count is 2.
  profile->LevelUnlock("Level_1", false);
  profile->LevelUnlock("Level_2", false);
  int gold = 0, silver = 0, bronze = 0, completed = 0;
  profile->GetAllLevelStars(gold, silver, bronze, completed);
  EXPECT_EQ(gold, 1);
  EXPECT_EQ(silver, 1);
  EXPECT_EQ(bronze, 1);
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(OnDisk().getInt("StarsLevel_4", 0), 7);  // stored as given: the caller decides
}

TEST_F(PlayerProfileTest, VideoCountsStartAtOne) {
  EXPECT_EQ(profile->VideoWatchCountForLevel("Level_4"), 0);
  EXPECT_EQ(profile->IncVideoWatchCountForLevel("Level_4"), 1);
  EXPECT_EQ(profile->IncVideoWatchCountForLevel("Level_4"), 2);
  EXPECT_EQ(OnDisk().getInt("VideoWatchCount_4", 0), 2);
}

TEST_F(PlayerProfileTest, LevelNamesAreNumbersAfterLevel_) {
  // The build ends at level 5, so a true answer here does not mean that the level exists in the
  // build.
  EXPECT_TRUE(profile->HasLevel("Level_999"));
  EXPECT_EQ(PlayerProfile::LevelNumber("Level_12"), 12);
  EXPECT_EQ(PlayerProfile::ReadableLevelName("Level_12"), "Level 12");
  // Each name breaks the pattern in another way: no prefix, no number, a letter in place of the
  // number, and a letter after it.
  for (const char* bad : {"Menu", "Level_", "Level_x", "Level_1b"})
    EXPECT_THROW(profile->IsLevelUnlocked(bad), std::invalid_argument) << bad;
}

TEST_F(PlayerProfileTest, TheHandOverValuesLiveOnlyInMemoryAcrossScenes) {
  // Set before the star on purpose: SetLevelStars saves the store, so the check on disk shows that
  // this save leaves the hand-over values out.
  profile->timeBonus = 15;
  profile->returnToMenuAfterGame = "MenuLevel";
  profile->SetLevelStars("Level_2", 1);
  env.LoadSceneText("Level_2", R"({"objects": []})");
  EXPECT_EQ(PlayerProfile::Instance(), profile);
  EXPECT_EQ(profile->timeBonus, 15);
  GameEnginePropertyList disk = OnDisk();
  EXPECT_EQ(disk.getInt("StarsLevel_2", 0), 1);
  EXPECT_FALSE(disk.ContainsKey("timeBonus"));
}

TEST_F(PlayerProfileTest, TheDevelopmentProfileComesFromItsTemplateFirstOfAll) {
  // The template has to be in place before Initialize. It sets debugAds but not limitFPSInEditor,
  // so the 60 below is the value without an entry.
  env.WriteContent("templates/GameProfile.json",
                   R"({"name": "GameProfile", "components": [{"type": "GameProfile", "debugAds": true}]})");
  GameEngine::Initialize();
  GameProfile* p = GameProfile::Instance();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->debugAds);
  EXPECT_EQ(p->limitFPSInEditor, 60);
  EXPECT_EQ(GameEngineGameProfileBase::Current(), p);
}

TEST_F(PlayerProfileTest, AWinStoresAStarNoWorseThanTheStoredOneAndAlwaysCompletesTheLevel) {
  // The least seconds left for gold, silver and bronze, limits included: 20 earns gold, 10 silver,
  // 5 bronze and 4.9 nothing.
  const LevelResult::StarTimes times{20, 10, 5};
  // Stored stars are numbers with 1 for gold, 2 for silver, 3 for bronze and 0 for none, so among
  // stars the smaller number is the better one. The value in shown is what RecordWin returns,
  // which is kNone when a better star is already stored.
  struct Case {
    const char* name;
    std::int32_t stored;
    float timeLeft;
    std::int32_t timeBonus;
    LevelResult::Star shown;
    std::int32_t storedAfter;
  };
  const Case cases[] = {
      {"first win, gold", 0, 25, 0, LevelResult::kGold, 1},
      {"gold over a stored bronze", 3, 20, 0, LevelResult::kGold, 1},
      {"silver stored again", 2, 10, 0, LevelResult::kSilver, 2},
      {"silver with gold stored stores nothing", 1, 10, 0, LevelResult::kNone, 1},
      {"bronze with silver stored stores nothing", 2, 5, 0, LevelResult::kNone, 2},
      {"bronze over none", 0, 5, 0, LevelResult::kBronze, 3},
      {"too slow for any star", 0, 4.9f, 0, LevelResult::kNone, 0},
      {"a video's extra time earns no star", 0, 25, 30, LevelResult::kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store, so both keys are set back each time. Otherwise the completion
    // left by the case before would satisfy the checks below.
    Store().setInt("StarsLevel_2", c.stored);
    Store().setBool("UnlockedLevel_2", false);
    EXPECT_EQ(LevelResult::RecordWin(*profile, "Level_2", c.timeLeft, times, c.timeBonus), c.shown);
    GameEnginePropertyList disk = OnDisk();
    EXPECT_EQ(disk.getInt("StarsLevel_2", -1), c.storedAfter);
    EXPECT_TRUE(disk.getBool("UnlockedLevel_2", false)) << "the win opens the next level, on disk";
    EXPECT_TRUE(profile->IsLevelUnlocked("Level_3"));
  }
}
