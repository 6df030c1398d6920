// Automatic play in a level: the level's proof replay plays by the level's own frames; a
// level without one plays on by itself.

#include "framework/core/GameEngineAutoplay.h"
#include "level/LevelRunner.h"
#include "platform/input/Input.h"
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

TEST_F(LevelAutoplayTest, ARestartJustBeforeAReplayEventLeavesItToTheNewLevel) {
  // R in the level's tenth frame, the replay's double speed in its eleventh: the restarted
  // level gets the key in its own eleventh frame, not in its first.
  env.WriteContent("replays/Level_11.jsonl", "{\"frame\": 11, \"type\": \"key\", \"key\": \"s\"}\n");
  Level("Level_11", {{"timeLeft", 60}}, json::array({WaitingSpawner(), GoalFor(1)}));
  engine().RunFrames(9);
  ReplayEvent restart;
  restart.kind = ReplayEvent::Kind::Key;
  restart.key = Game::kRestartKey;
  LevelRunner::Inject(restart);
  engine().RunFrames(1);
  ASSERT_NE(game(), nullptr);
  for (int frame = 1; frame <= 10; ++frame) {
    engine().RunFrames(1);
    ASSERT_FLOAT_EQ(Time::timeScale(), 1) << "level frame " << frame;
  }
  engine().RunFrames(1);
  EXPECT_FLOAT_EQ(Time::timeScale(), 2);
}

TEST_F(LevelAutoplayTest, ARestartWhileTheReplayHoldsThePointerLetsItGo) {
  // The replay presses in frame 9 and would let go in frame 12; R comes in frame 10. The
  // restarted level starts with the pointer up, and its own press in frame 9 is a new press.
  env.WriteContent("replays/Level_11.jsonl",
                   "{\"frame\": 9, \"type\": \"down\", \"x\": 5, \"y\": 5}\n"
                   "{\"frame\": 12, \"type\": \"up\", \"x\": 5, \"y\": 5}\n");
  Level("Level_11", {{"timeLeft", 60}}, json::array({WaitingSpawner(), GoalFor(1)}));
  engine().RunFrames(9);
  ASSERT_TRUE(Input::GetMouseButton(0));
  ReplayEvent restart;
  restart.kind = ReplayEvent::Kind::Key;
  restart.key = Game::kRestartKey;
  LevelRunner::Inject(restart);
  engine().RunFrames(2);
  EXPECT_FALSE(Input::GetMouseButton(0)) << "the restarted level's first frame";
  engine().RunFrames(7);
  EXPECT_FALSE(Input::GetMouseButton(0));
  engine().RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the restarted level's own press";
}

TEST_F(LevelAutoplayTest, ALevelWithOnlyAGoldRunPlaysItAndAPlainProofComesFirst) {
  // Level_13 ships only its star runs: the gold one (double speed in frame 10) is played.
  env.WriteContent("replays/Level_13-gold.jsonl", "{\"frame\": 10, \"type\": \"key\", \"key\": \"s\"}\n");
  env.WriteContent("replays/Level_13-silver.jsonl", "{\"frame\": 5, \"type\": \"key\", \"key\": \"s\"}\n");
  Level("Level_13", {{"timeLeft", 60}}, json::array({WaitingSpawner(), GoalFor(1)}));
  engine().RunFrames(8);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "the silver run is not played";
  engine().RunFrames(4);
  EXPECT_FLOAT_EQ(Time::timeScale(), 2);
  // Level_14 has both: its plain proof (nothing before frame 40) is the one played.
  Time::SetTimeScale(1);
  env.WriteContent("replays/Level_14.jsonl", "{\"frame\": 40, \"type\": \"key\", \"key\": \"s\"}\n");
  env.WriteContent("replays/Level_14-gold.jsonl", "{\"frame\": 10, \"type\": \"key\", \"key\": \"s\"}\n");
  Level("Level_14", {{"timeLeft", 60}}, json::array({WaitingSpawner(), GoalFor(1)}));
  engine().RunFrames(20);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  engine().RunFrames(25);
  EXPECT_FLOAT_EQ(Time::timeScale(), 2);
}
