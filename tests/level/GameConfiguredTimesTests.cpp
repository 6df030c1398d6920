// The first level of a run plays with configured times: those kept from the last download
// of an earlier run, or else those the game ships, never only the scene's own, although the
// download of this run has not arrived when the level starts.

#include "framework/data/GameEngineAppConfig.h"
#include "level/Game.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"
#include "tests/level/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Level1Times(int timeLeft, int gold) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Game</key><dict><key>Level</key>"
         "<dict><key>Level_1</key><dict><key>TimeLeft</key><real>" +
         std::to_string(timeLeft) + "</real><key>TimeGold</key><real>" + std::to_string(gold) +
         "</real></dict></dict></dict></dict></plist>";
}

TEST(GameConfiguredTimesTest, TheFirstLevelOfARunPlaysWithTheKeptOrShippedTimes) {
  struct Case {
    const char* name;
    std::string shipped;  ///< the shipped configuration
    std::string kept;     ///< the kept copy in the data folder; empty: none
    float timeLeft, timeGold;
  };
  const std::string emptyConfig = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
  const Case cases[] = {
      {"shipped", Level1Times(77, 44), "", 77, 44},
      {"kept", Level1Times(77, 44), Level1Times(55, 33), 55, 33},
      {"kept copy damaged: shipped", Level1Times(77, 44), "<plist><dict>", 77, 44},
      {"neither: the scene's", emptyConfig, "", 120, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine env(StepFrames());  // a fresh data folder: a first start of the game
    env.WriteContent("config/AppConfig.plist", c.shipped);
    if (!c.kept.empty()) {
      ASSERT_TRUE(Files::WriteText(GameEngineAppConfig::KeptCopyPath(), c.kept));
    }
    env.LoadScene("Level_1");  // as `--scene Level_1` starts it: the level brings the services up
    Game* game = Widget::Find("Game")->GetComponent<Game>();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(GameEngineAppConfig::Instance()->hasDownloaded);
    EXPECT_FLOAT_EQ(game->timeLeft, c.timeLeft);
    EXPECT_FLOAT_EQ(game->timeGold, c.timeGold);
  }
}

}  // namespace
