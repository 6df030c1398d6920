// Automatic play in a level: the level's proof replay plays by the level's own frames; a
// level without one plays on by itself.

#include "framework/core/GameEngineAutoplay.h"
#include "tests/flow/LevelMenusFixture.h"

namespace {

using nlohmann::json;

class LevelAutoplayTest : public LevelMenusTest {
 public:
  LevelAutoplayTest() {
    setenv("CRITTERS_STORAGE_KEY", "0123456789abcdef0123456789abcdef", 1);
    env.WriteContent("templates/GameEngineBuildSettings.json",
                     json{{"name", "GameEngineBuildSettings"},
                          {"components",
                           {{{"type", "GameEngineBuildSettings"},
                             {"activeConfigurationName", "Test"},
                             {"configurations", {{{"configurationName", "Test"}, {"buildDefines", "DEBUG"}}}}}}}}
                         .dump());
    GameEngineAutoplay::commandLineArgs = {"AutoPlay"};
  }
  ~LevelAutoplayTest() override {
    GameEngineAutoplay::commandLineArgs.clear();
    unsetenv("CRITTERS_STORAGE_KEY");
  }
};

}  // namespace

TEST_F(LevelAutoplayTest, TheLevelsReplayPlaysByTheLevelsFramesAndALevelWithoutOnePlaysOn) {
  // Double speed in the level's tenth frame, after a while in another scene.
  env.WriteContent("replays/Level_11.jsonl", "{\"frame\": 10, \"type\": \"key\", \"key\": \"s\"}\n");
  env.LoadSceneText("Elsewhere", R"({"objects": []})");
  engine().RunFrames(50);
  Level("Level_11", {{"timeLeft", 60}}, json::array({WaitingSpawner(), GoalFor(1)}));
  ASSERT_TRUE(GameEngineAutoplay::IsActive());
  engine().RunFrames(8);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  engine().RunFrames(4);
  EXPECT_FLOAT_EQ(Time::timeScale(), 2);
  // Without a replay nothing presses anything: the level runs until its time is up.
  Time::SetTimeScale(1);
  Level("Level_12", {{"timeLeft", 2}}, json::array({WaitingSpawner(), GoalFor(1)}));
  engine().RunFrames(30);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(game()->gameEnded);
  engine().RunSeconds(2);
  EXPECT_TRUE(game()->gameEnded);
}
