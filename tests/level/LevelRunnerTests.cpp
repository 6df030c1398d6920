// The level maker's tools: replay lines, the trace, and playing on from level to level.

#include "level/LevelRunner.h"
#include "tests/level/LevelFixture.h"

namespace {
class LevelRunnerTest : public LevelTest {};
}  // namespace

TEST_F(LevelRunnerTest, ReplayLinesAreReadOrRefusedWithTheirLineNumber) {
  std::vector<ReplayEvent> ev;
  std::string error;
  ASSERT_TRUE(LevelRunner::ParseReplay(
      "{\"frame\": 3, \"type\": \"down\", \"x\": 10, \"y\": 20.5}\n\n{\"frame\": 4, \"type\": \"key\", \"key\": \"1\"}\n", ev,
      error))
      << error;
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].kind, ReplayEvent::Kind::Down);
  EXPECT_FLOAT_EQ(ev[0].y, 20.5f);
  EXPECT_EQ(ev[1].key, "1");
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{"not json", "line 1: not a JSON object"},
                        Case{"{\"frame\": 0, \"type\": \"key\", \"key\": \"1\"}", "line 1: \"frame\""},
                        Case{"{\"frame\": 2, \"type\": \"tap\"}", "unknown type"},
                        Case{"{\"frame\": 2, \"type\": \"down\", \"x\": 1}", "needs numbers"},
                        Case{"{\"frame\": 5, \"type\": \"key\", \"key\": \"a\"}\n{\"frame\": 4, \"type\": \"key\", \"key\": \"a\"}",
                             "line 2: frames must not go back"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(LevelRunner::ParseReplay(c.text, ev, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(LevelRunnerTest, AWonLevelLeadsToTheNextOneAndALostOneStartsOver) {
  env.WriteContent("build.json", R"({"scenes": ["Menu", "Level_97", "Level_98"]})");
  auto level = [](int goalQuota, float timeLeft) {
    // A spawner that waits keeps the level from ending before its time.
    return nlohmann::json{
        {"objects",
         {{{"name", "Game"}, {"components", {{{"type", "Game"}, {"timeLeft", timeLeft}}}}},
          {{"template", "Spawner"}, {"name", "Spawner"}, {"components", {{{"type", "Spawner"}, {"delayFirstSpawn", 100}}}}},
          {{"template", "Goal"}, {"name", "Goal"}, {"position", {5, 0, 0}}, {"components", {{{"type", "Goal"}, {"crittersRequired", goalQuota}}}}}}}}
        .dump();
  };
  env.WriteContent("scenes/Level_97.json", level(0, 10));  // nothing required: won at once
  env.WriteContent("scenes/Level_98.json", level(1, 1.0f));  // nobody comes: lost
  auto runner = std::make_unique<LevelRunner>(engine());
  LevelRunner* r = runner.get();
  r->SetAdvanceAtEnd(true, 0.5);
  engine().AddSystem(std::move(runner));
  env.LoadScene("Level_97");
  Steps(2);
  EXPECT_TRUE(r->won());
  engine().RunSeconds(0.6);
  EXPECT_EQ(engine().scenes().activeScene()->name(), "Level_98");
  engine().RunSeconds(1.1);
  EXPECT_TRUE(r->ended());
  EXPECT_FALSE(r->won());
  Ref<Game> lost(Widget::Find("Game")->GetComponent<Game>());
  engine().RunSeconds(0.55);
  EXPECT_EQ(engine().scenes().activeScene()->name(), "Level_98");  // tried again,
  EXPECT_FALSE(lost);                                              // from a fresh start
  EXPECT_FALSE(r->ended());
}
