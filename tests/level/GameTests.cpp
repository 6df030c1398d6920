// The level controller: set-up, timer and star, touches, nuke and speed, pause, the end of a
// level; with the spawners and goals that feed it.

#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineStorage.h"
#include "level/AbilityButton.h"
#include "level/AbilityPanel.h"
#include "level/Game.h"
#include "level/Global.h"
#include "level/Goal.h"
#include "level/Hud.h"
#include "level/Spawner.h"
#include "platform/animation/Animator.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/LevelResult.h"
#include "progress/PlayerProfile.h"
#include "tests/level/LevelFixture.h"

namespace {

using nlohmann::json;

class GameTest : public LevelTest {
 public:
  // The levels here play with the times of their scenes, not with those the game ships.
  GameTest() {
    env.WriteContent("config/AppConfig.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict/></plist>");
  }
  /// A level from the game's level template: a floor from x = -12 to 12, the given Game
  /// values, spawners and goals.
  void Level(json game, json objects = json::array(), const std::string& sceneName = "Level_Test") {
    json gameComponent = {{"type", "Game"}};
    for (auto& [k, v] : game.items()) gameComponent[k] = v;
    json level = {{"template", "LevelBase"},
                  {"name", "Level"},
                  {"children", json::array({json{{"name", "Game"}, {"components", json::array({gameComponent})}}})}};
    objects.insert(objects.begin(), level);
    objects.push_back(Block("Floor", {0, -0.5f, 0}, {24, 1, 3}));
    env.LoadSceneText(sceneName, json{{"objects", objects}}.dump());
    game_ = Widget::Find("Game")->GetComponent<Game>();
  }
  static json SpawnerAt(Vector3 at, int count, float delayFirst, float delay, const char* direction = "Right") {
    return {{"template", "Spawner"},
            {"name", "Spawner"},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "Spawner"},
               {"crittersToSpawn", count},
               {"delayFirstSpawn", delayFirst},
               {"delaySpawn", delay},
               {"spawnDirection", direction}}}}};
  }
  static json GoalAt(Vector3 at, int quota, const char* name = "Goal") {
    return {{"template", "Goal"},
            {"name", name},
            {"position", {at.x, at.y, at.z}},
            {"components", {{{"type", "Goal"}, {"crittersRequired", quota}}}}};
  }
  Game* game() { return game_; }
  /// The world width of a goal's bar fill (its quad as drawn).
  static float FillWidth(Goal* goal) {
    return goal->spriteProgres->transform().Find("Quad")->widget()->transform().lossyScale().x;
  }
  /// The fill's width against the bar's full width (the fill quad at full scale).
  static float BarShare(Goal* goal) {
    const Transform& quad = goal->spriteProgres->transform().Find("Quad")->widget()->transform();
    return FillWidth(goal) / (quad.localScale().x * goal->spriteProgres->transform().parent()->lossyScale().x);
  }
  AbilityButton* Button(Ability a) { return game_->global->abilityPanel->ButtonFor(static_cast<int>(a)); }
  void Click(AbilityButton* b) { b->OnClicked(); }
  /// Taps the screen at a critter's screen point, as a player would.
  void Touch(Critter* c) {
    Vector3 p = c->GetScreenPosition();
    Input::InjectPointer(true, p.x, p.y);
    Steps(1);
    Input::InjectPointer(false, p.x, p.y);
    Steps(1);
  }
  Game* game_ = nullptr;
};

}  // namespace

TEST_F(GameTest, SetUpSumsSpawnersAndGoals) {
  Level({{"timeLeft", 100}}, json::array({SpawnerAt({-8, 3, 0}, 4, 1, 1), SpawnerAt({-6, 3, 0}, 3, 1, 1),
                                          GoalAt({8, 0, 0}, 2, "GoalA"), GoalAt({6, 0, 0}, 3, "GoalB")}));
  EXPECT_EQ(game()->spawners.size(), 2u);
  EXPECT_EQ(game()->goals.size(), 2u);
  EXPECT_EQ(game()->crittersToSpawn, 7);
  EXPECT_EQ(game()->crittersRequired, 5);
  EXPECT_TRUE(game()->global);
}

TEST_F(GameTest, TheTimeLabelShowsMinutesAndSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const Case& c : {Case{67, "01:07"}, Case{119.7f, "01:59"}, Case{0, "00:00"}, Case{600, "10:00"},
                        Case{9.99f, "00:09"}, Case{86400, "1440:00"},
                        // Any float gives a label: nothing left below zero, a cap above.
                        Case{-5, "00:00"}, Case{std::numeric_limits<float>::quiet_NaN(), "00:00"}, Case{-inf, "00:00"},
                        Case{inf, "166666:40"}, Case{1e30f, "166666:40"}})
    EXPECT_EQ(Game::FormatTime(c.seconds), c.text) << c.seconds;
}

TEST_F(GameTest, ADownloadedLevelTimeCountsOnlyWhenItIsATime) {
  GameEnginePropertyList config;
  ASSERT_TRUE(config.LoadFromString(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>T</key><dict>
  <key>whole</key><integer>75</integer>
  <key>real</key><real>75.5</real>
  <key>text</key><string>80</string>
  <key>day</key><real>86400</real>
  <key>word</key><string>soon</string>
  <key>comma</key><string>90,5</string>
  <key>nan</key><real>nan</real>
  <key>huge</key><real>1e30</real>
  <key>overADay</key><real>86401</real>
  <key>zero</key><real>0</real>
  <key>negative</key><integer>-5</integer>
  <key>yes</key><true/>
  <key>date</key><date>2024-01-01T00:00:00Z</date>
</dict></dict></plist>)"));
  struct Case {
    const char* key;
    float expected;  // the scene's value is 100
  };
  for (const Case& c :
       {Case{"whole", 75}, Case{"real", 75.5f}, Case{"text", 80}, Case{"day", 86400}, Case{"missing", 100},
        Case{"word", 100}, Case{"comma", 100}, Case{"nan", 100}, Case{"huge", 100}, Case{"overADay", 100},
        Case{"zero", 100}, Case{"negative", 100}, Case{"yes", 100}, Case{"date", 100}}) {
    SCOPED_TRACE(c.key);
    LogCapture log;
    EXPECT_FLOAT_EQ(Game::ConfiguredTime(config, std::string("T/") + c.key, 100), c.expected);
    // A value that is there and no time is said once; a good or a missing one is not.
    const bool unusable = c.expected == 100 && std::string(c.key) != "missing";
    EXPECT_EQ(log.Count(LogLevel::Warning, std::string("T/") + c.key), unusable ? 1 : 0);
  }
}

TEST_F(GameTest, ALevelTimeOfTheWrongKindKeepsTheScenesTimeAndTheLevelPlays) {
  // The configuration parses, but the level's time is no time: the level keeps its own, still
  // needs its critter and is neither over nor won in its first frames.
  for (const char* value :
       {"<string>soon</string>", "<string>90,5</string>", "<real>nan</real>", "<real>1e30</real>"}) {
    SCOPED_TRACE(value);
    auto doc = std::make_shared<GameEnginePropertyList>();
    ASSERT_TRUE(doc->LoadFromString(std::string(R"(<plist version="1.0"><dict><key>Game</key><dict><key>Level</key>)"
                                                R"(<dict><key>Level_Test</key><dict><key>TimeLeft</key>)") +
                                    value + "</dict></dict></dict></dict></plist>"));
    GameEngineAppConfig::Instance()->appConfig = doc;
    LogCapture log;
    Level({{"timeLeft", 100}}, json::array({SpawnerAt({-8, 3, 0}, 1, 200, 1), GoalAt({8, 0, 0}, 1)}));
    Steps(3);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Game/Level/Level_Test/TimeLeft"), 1);
    EXPECT_TRUE(game()->IsSetUp());
    EXPECT_EQ(game()->crittersRequired, 1);
    EXPECT_FALSE(game()->gameEnded);
    EXPECT_NEAR(game()->timeLeft, 100 - 3 * 0.02f, 1e-3);
    EXPECT_EQ(game()->timeLabelText, "01:40");
  }
}

TEST_F(GameTest, ALevelWhoseControllerCouldNotBeSetUpIsNeverWonAndStoresNothing) {
  // Two application cores in the scene: a broken set-up that raises while the controller sets
  // up. The level needs nobody, so it would count as won at once.
  LogCapture log;
  Level({{"timeLeft", 60}},
        json::array({json{{"name", "CoreA"}, {"components", {{{"type", "GameEngine"}}}}},
                     json{{"name", "CoreB"}, {"components", {{{"type", "GameEngine"}}}}}}),
        "Level_7");
  Steps(3);
  EXPECT_GE(log.Count(LogLevel::Error, "Game: the level could not be set up"), 1);
  EXPECT_FALSE(game()->IsSetUp());
  EXPECT_TRUE(game()->gameEnded);
  EXPECT_FALSE(game()->IsWon());
  EXPECT_FALSE(PlayerProfile::Instance()->IsLevelCompleted("Level_7"));
  EXPECT_FALSE(PlayerProfile::Instance()->IsLevelUnlocked("Level_8"));
}

TEST_F(GameTest, TheRunningStarDropsAtTheThresholdsWithABump) {
  Level({{"timeLeft", 91}, {"timeGold", 90}, {"timeSilver", 60}, {"timeBronze", 30}},
        json::array({SpawnerAt({-8, 3, 0}, 1, 200, 1), GoalAt({8, 0, 0}, 1)}));
  Animator* star = game()->global->hud->StarAnimator();
  ASSERT_NE(star, nullptr);
  Steps(2);
  EXPECT_EQ(game()->possibleStar, ReachableStar::Gold);
  EXPECT_FALSE(star->GetCurrentAnimatorStateInfo(0).IsName("StarBumpAnimation"));  // no bump at the start
  // Past 90 s left: silver, with the bump.
  engine().RunSeconds(1.6);
  EXPECT_EQ(game()->possibleStar, ReachableStar::Silver);
  EXPECT_TRUE(star->GetCurrentAnimatorStateInfo(0).IsName("StarBumpAnimation"));
  EXPECT_EQ(game()->global->hud->labelTime->text, game()->timeLabelText);
  EXPECT_EQ(game()->timeLabelText, "01:29");
  // The bump's event changes the picture: the running star shows silver.
  engine().RunSeconds(1.2);
  Image* image = game()->global->hud->imageStarRunning.Get();
  EXPECT_EQ(image->sprite, game()->global->hud->spriteStarSilver);
}

TEST_F(GameTest, ATimeBonusCostsEveryStarAtTheFirstUpdate) {
  // The profile's time bonus is added to the time left; the star is none from the first update.
  auto* profile = PlayerProfile::Instance();
  ASSERT_NE(profile, nullptr);
  profile->timeBonus = 30;
  Level({{"timeLeft", 100}}, json::array({SpawnerAt({-8, 3, 0}, 1, 200, 1), GoalAt({8, 0, 0}, 1)}));
  EXPECT_FLOAT_EQ(game()->timeLeft, 130);
  Steps(1);
  EXPECT_EQ(game()->possibleStar, ReachableStar::None);
  EXPECT_TRUE(game()->global->hud->StarAnimator()->GetCurrentAnimatorStateInfo(0).IsName("StarDoneAnimation") ||
              game()->global->hud->StarAnimator()->GetNextAnimatorStateInfo(0).IsName("StarDoneAnimation"));
  profile->timeBonus = 0;
}

TEST_F(GameTest, TheLevelEndsAsTheTableSays) {
  struct Case {
    const char* name;
    json game;
    json objects;
    std::function<void(GameTest&)> act;
    double seconds;  // game time to run
    bool ended;
    bool won;
  };
  const std::vector<Case> cases = {
      {"enough saved",
       {{"timeLeft", 60}},
       json::array({SpawnerAt({-3, 2, 0}, 2, 0, 0.5f), GoalAt({2, 0, 0}, 2)}),
       nullptr,
       6,
       true,
       true},
      {"time out",
       {{"timeLeft", 2}},
       json::array({SpawnerAt({-8, 2, 0}, 1, 0, 1), GoalAt({11, 0, 0}, 1)}),
       nullptr,
       2.2,
       true,
       false},
      {"nothing required",
       {{"timeLeft", 60}},
       json::array({SpawnerAt({-8, 2, 0}, 3, 5, 1)}),
       nullptr,
       0.05,
       true,
       true},
      {"no spawners", {{"timeLeft", 60}}, json::array({GoalAt({8, 0, 0}, 1)}), nullptr, 0.05, true, false},
      {"only blockers",
       {{"timeLeft", 60}},
       json::array({SpawnerAt({-8, 2, 0}, 1, 0, 1), GoalAt({11, 0, 0}, 1)}),
       [](GameTest& t) {
         t.engine().RunSeconds(0.7);
         ASSERT_EQ(t.game()->critters.size(), 1u);
         t.engine().RunSeconds(0.3);
         t.game()->critters[0]->Block(true);
       },
       1.2,
       true,
       false},
      {"still walking",
       {{"timeLeft", 60}},
       json::array({SpawnerAt({-8, 2, 0}, 1, 0, 1), GoalAt({11, 0, 0}, 1)}),
       nullptr,
       2,
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Level(c.game, c.objects);
    if (c.act) c.act(*this);
    engine().RunSeconds(c.seconds);
    EXPECT_EQ(game()->gameEnded, c.ended);
    if (c.ended) {
      EXPECT_EQ(game()->crittersSaved >= game()->crittersRequired, c.won);
    }
  }
}

TEST_F(GameTest, AWonLevelIsOnDiskWithItsStarBeforeTheLevelIsLeftAndALostOneRecordsNothing) {
  auto onDisk = [] {
    GameEnginePropertyList d;
    d.LoadFromFile(GameEngineStorage::GetInternalStoragePath("gameData.plist"), GameEngineStorage::StorageKey());
    return d;
  };
  Level({{"timeLeft", 2}}, json::array({SpawnerAt({-8, 2, 0}, 1, 0, 1), GoalAt({11, 0, 0}, 1)}), "Level_8");
  engine().RunSeconds(2.2);
  ASSERT_TRUE(game()->gameEnded);
  EXPECT_FALSE(onDisk().getBool("UnlockedLevel_8", false));

  Level({{"timeLeft", 60}, {"timeGold", 50}, {"timeSilver", 40}, {"timeBronze", 30}},
        json::array({SpawnerAt({-3, 2, 0}, 2, 0, 0.5f), GoalAt({2, 0, 0}, 2)}), "Level_9");
  ASSERT_TRUE(StepUntil([&] { return game()->gameEnded; }, 60 * 8));
  ASSERT_GE(game()->crittersSaved, game()->crittersRequired);
  Steps(1);
  GameEnginePropertyList d = onDisk();
  EXPECT_TRUE(d.getBool("UnlockedLevel_9", false));
  EXPECT_EQ(d.getInt("StarsLevel_9", 0), 1) << "gold: more than 50 s were left";
  EXPECT_TRUE(PlayerProfile::Instance()->IsLevelUnlocked("Level_10"));
}

TEST_F(GameTest, AGoalReachedAfterTheTimeRanOutCountsNoMore) {
  Level({{"timeLeft", 60}}, json::array({SpawnerAt({-8, 2, 0}, 2, 200, 1), GoalAt({8, 0, 0}, 1)}));
  Critter* c = SpawnCritter({7, 0, 0});
  game()->OnCritterSpawned(c);
  game()->timeLeft = 0.01f;
  Steps(2);
  ASSERT_TRUE(game()->gameEnded);
  ASSERT_LT(game()->crittersSaved, game()->crittersRequired);
  engine().RunSeconds(1.5);  // the critter walks into the goal in the second before the summary
  EXPECT_TRUE(c->reachedGoal);
  EXPECT_EQ(game()->crittersSaved, 0);
}

TEST_F(GameTest, ASpawnAfterTheLastBlockerCheckKeepsTheLevelGoing) {
  Level({{"timeLeft", 60}}, json::array({SpawnerAt({-8, 2, 0}, 1, 200, 1), GoalAt({11, 0, 0}, 1)}));
  Critter* blocker = SpawnCritter({-6, 0, 0});
  game()->OnCritterSpawned(blocker);
  Steps(2);
  blocker->Block(true);
  game()->CheckJustBlockers();
  ASSERT_TRUE(game()->justBlockers);
  // A walker comes out between two checks: the level must not end as "only blockers".
  game()->spawners[0]->crittersToSpawn = 0;
  Critter* walker = SpawnCritter({-4, 0, 0});
  game()->OnCritterSpawned(walker);
  EXPECT_FALSE(game()->justBlockers);
  Steps(1);
  EXPECT_FALSE(game()->gameEnded);
}

TEST_F(GameTest, AnAbilityGivenBeforeTheFirstRunIsKept) {
  Level({{"timeLeft", 60}, {"abilityExplode", 2}}, json::array({GoalAt({11, 0, 0}, 1)}));
  Critter* c = SpawnCritter({0, 0, 0});
  game()->OnCritterSpawned(c);
  // The nuke (or a touch) reaches the critter in the frame it was made, before its first run.
  c->Explode(false);
  c->Block(true);
  Steps(2);
  EXPECT_TRUE(c->IsExploding());
  EXPECT_EQ(c->ability, Ability::Blocker);
  EXPECT_NE(c->body, nullptr);
}

TEST_F(GameTest, SpawnersReleaseOnTimeAndAlternateDirections) {
  Level({{"timeLeft", 60}}, json::array({SpawnerAt({-4, 2, 0}, 5, 0.5f, 0.4f, "Alternate"), GoalAt({11, 0, 0}, 1)}));
  Spawner* s = game()->spawners[0].Get();
  Steps(24);  // 0.48 s: still waiting for the first
  EXPECT_EQ(s->crittersSpawned, 0);
  engine().RunSeconds(0.05);
  EXPECT_EQ(s->crittersSpawned, 1);  // the first comes in the frame after the start delay
  engine().RunSeconds(1.7);
  ASSERT_EQ(s->crittersSpawned, 5);
  EXPECT_EQ(s->crittersToSpawn, 0);
  EXPECT_EQ(game()->crittersToSpawn, 0);
  std::vector<FacingDirection> facing;
  for (auto& c : game()->spawnedCritters) facing.push_back(c->facingDirection);
  using F = FacingDirection;
  EXPECT_EQ(facing, (std::vector<F>{F::Right, F::Left, F::Right, F::Left, F::Right}));
  // The last release closes the box.
  EXPECT_TRUE(s->animator->GetCurrentAnimatorStateInfo(0).IsName("StartingBoxClose"));
}

TEST_F(GameTest, AGoalCountsItsQuotaThenClosesASecondLater) {
  Level({{"timeLeft", 60}},
        json::array({GoalAt({3, 0, 0}, 3), GoalAt({11, 0, 0}, 10, "Far"), SpawnerAt({-8, 2, 0}, 1, 200, 1)}));
  Goal* goal = Widget::Find("Goal")->GetComponent<Goal>();
  std::vector<Critter*> cs;
  for (int i = 0; i < 5; ++i) {
    cs.push_back(SpawnCritter({1.5f - 0.3f * i, 0, 0}));
    game()->OnCritterSpawned(cs.back());
  }
  engine().RunSeconds(3);
  // Three counted; the fourth and fifth arrive in the closing second: taken in, not counted.
  EXPECT_EQ(game()->crittersSaved, 3);
  EXPECT_TRUE(goal->closing);
  for (Critter* c : cs) EXPECT_TRUE(c->reachedGoal);
  EXPECT_EQ(goal->crittersLeft, 0);
  // After the closing second critters pass by.
  engine().RunSeconds(1);
  EXPECT_TRUE(goal->closed);
  Critter* late = SpawnCritter({1.5f, 0, 0});
  engine().RunSeconds(2);
  EXPECT_FALSE(late->reachedGoal);
  EXPECT_GT(late->transform()->position().x, 4);
}

TEST_F(GameTest, AGoalWithoutAQuotaShowsItsBarFull) {
  Level({{"timeLeft", 60}}, json::array({GoalAt({3, 0, 0}, 0)}));
  Goal* goal = Widget::Find("Goal")->GetComponent<Goal>();
  // A goal without a quota has nothing to wait for: the fill spans the bar.
  EXPECT_NEAR(BarShare(goal), 1, 1e-5);
  EXPECT_GT(FillWidth(goal), 1.0f);
}

TEST_F(GameTest, TheNearestCritterToATouchGetsTheSelectedAbility) {
  Level({{"timeLeft", 60}, {"abilityBlocker", 2}}, json::array({GoalAt({11, 0, 0}, 5)}));
  Critter* a = SpawnCritter({0, 0, 0});
  Critter* b = SpawnCritter({0, 0, 0});  // same place, spawned later
  game()->OnCritterSpawned(a);
  game()->OnCritterSpawned(b);
  Steps(2);
  Click(Button(Ability::Blocker));
  // Freeze both so the touch lands where they stand.
  Time::SetTimeScale(0);
  Touch(a);
  EXPECT_EQ(a->ability, Ability::Blocker);
  EXPECT_EQ(b->ability, Ability::Walker);
  EXPECT_EQ(Button(Ability::Blocker)->countLeft, 1);
  // A touch far from any critter uses nothing.
  Input::InjectPointer(true, 5, 5);
  Steps(1);
  Input::InjectPointer(false, 5, 5);
  Steps(1);
  EXPECT_EQ(Button(Ability::Blocker)->countLeft, 1);
}

TEST_F(GameTest, SpeedAndPauseKeepTheButtonInStepWithTheTimeScale) {
  Level({{"timeLeft", 60}}, json::array({GoalAt({11, 0, 0}, 5)}));
  AbilityButton* speed = Button(Ability::Speed);
  ASSERT_NE(speed, nullptr);
  Click(speed);
  EXPECT_FLOAT_EQ(Time::timeScale(), 2);
  EXPECT_TRUE(speed->isActive);
  // Pause during double speed, then Pause again: double speed returns.
  game()->Pause();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  game()->Pause();
  EXPECT_FLOAT_EQ(Time::timeScale(), 2);
  EXPECT_TRUE(speed->isActive);
  // Resume from the pause menu drops double speed, and the button follows.
  game()->Pause();
  game()->Resume();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(speed->isActive);
  EXPECT_EQ(speed->CurrentColor(), AbilityButton::kColorNormal);
  // Speed while paused leaves the time scale at 0.
  game()->Pause();
  game()->OnAbilitySelected(speed);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
}

TEST_F(GameTest, TheNukeExplodesEveryCritterAndASecondPressAtOnce) {
  Level({{"timeLeft", 60}, {"abilityBlocker", 3}},
        json::array({SpawnerAt({-8, 2, 0}, 4, 100, 1), GoalAt({11, 0, 0}, 5)}));
  std::vector<Critter*> cs;
  for (int i = 0; i < 3; ++i) {
    cs.push_back(SpawnCritter({-2.0f + i, 0, 0}));
    game()->OnCritterSpawned(cs.back());
  }
  Steps(2);
  Click(Button(Ability::Nuke));
  EXPECT_TRUE(game()->didNuke);
  EXPECT_EQ(game()->crittersToSpawn, 0);
  EXPECT_EQ(game()->spawners[0]->crittersToSpawn, 0);
  EXPECT_EQ(Button(Ability::Blocker)->countLeft, 0);  // locked
  for (Critter* c : cs) EXPECT_TRUE(c->IsExploding());
  EXPECT_TRUE(game()->IsInvoking("Nuke"));
  // Second press: every countdown at 0, bursts in the next frame; the pending effect is gone.
  Button(Ability::Nuke)->countLeft = 1;
  game()->OnAbilitySelected(Button(Ability::Nuke));
  EXPECT_FALSE(game()->IsInvoking("Nuke"));
  Steps(2);
  for (Critter* c : cs) EXPECT_FALSE(c->widget()->activeSelf());
  EXPECT_TRUE(game()->critters.empty());
}

TEST_F(GameTest, APieceMissingAReferenceSaysWhichAndStaysOutOfPlay) {
  struct Case {
    const char* name;
    json object;
    std::vector<const char*> errors;
  };
  json goal = GoalAt({6, 0, 0}, 1);
  goal["components"][0]["textGoalCounter"] = nullptr;
  json spawner = SpawnerAt({-6, 3, 0}, 2, 0, 0.5f);
  spawner["components"][0]["templateCritter"] = nullptr;
  json critter = {{"template", "Critter"},
                  {"name", "Lonely"},
                  {"position", {0, 0, 0}},
                  {"components", {{{"type", "Critter"}, {"audioSource", nullptr}, {"exploder", nullptr}}}}};
  const std::vector<Case> cases = {
      {"a goal without its counter", goal, {"Goal: object \"Goal\" has no textGoalCounter"}},
      {"a spawner without its critter", spawner, {"Spawner: object \"Spawner\" has no templateCritter"}},
      {"a critter without its sound and countdown",
       critter,
       {"Critter: object \"Lonely\" has no audioSource", "Critter: object \"Lonely\" has no exploder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Level({{"timeLeft", 60}}, json::array({c.object, GoalAt({10, 0, 0}, 1, "Far")}));
    for (const char* e : c.errors) EXPECT_EQ(log.Count(LogLevel::Error, e), 1) << e;
    EXPECT_EQ(log.Count(LogLevel::Error), static_cast<int>(c.errors.size()));
    // The piece is switched off: no frames, no contacts, nobody finds it.
    EXPECT_EQ(Widget::Find(c.object["name"].get<std::string>()), nullptr);
    Steps(30);
    EXPECT_TRUE(game()->critters.empty());
  }
}

TEST_F(GameTest, ALevelWithoutItsDirectoryNamesItEndsAtOnceAndIsNotWon) {
  LogCapture log;
  // The level controller alone, without the level template around it.
  env.LoadSceneText(
      "Level_3", json{{"objects", json::array({json{{"name", "Game"}, {"components", {{{"type", "Game"}}}}}})}}.dump());
  game_ = Widget::Find("Game")->GetComponent<Game>();
  EXPECT_EQ(log.Count(LogLevel::Error, "Game: object \"Game\" has no global"), 1);
  Steps(2);
  EXPECT_TRUE(game()->gameEnded);
  EXPECT_FALSE(game()->IsWon());  // it needs nobody, yet it is not won
  EXPECT_FALSE(PlayerProfile::Instance()->IsLevelCompleted("Level_3"));
}

TEST_F(GameTest, TheEndIsAnEventOnceAndASummaryRequestToTheScenesMenuManager) {
  Level({{"timeLeft", 60}}, json::array({SpawnerAt({-3, 2, 0}, 2, 0, 0.5f), GoalAt({2, 0, 0}, 2)}));
  auto* manager = GameEngineMenuManager::Find();
  ASSERT_NE(manager, nullptr);
  int raised = 0;
  bool wonWhenRaised = false;
  game()->levelEndedEvent.Subscribe(
      [&] {
        ++raised;
        wonWhenRaised = game()->IsWon();
      },
      game());
  ASSERT_TRUE(StepUntil([&] { return game()->gameEnded; }, 60 * 8));
  EXPECT_EQ(raised, 1);  // in the frame the level ended
  Steps(30);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(wonWhenRaised);
  // The summary is asked for (the manager ignores the repeats), to open a second after the end.
  ASSERT_NE(manager->CurrentMenu, nullptr);
  EXPECT_EQ(manager->CurrentMenu->widget()->name, Game::kSummaryMenu);
  EXPECT_EQ(manager->DelayedMenu(), manager->CurrentMenu.Get());
  EXPECT_GT(manager->DelayedOpenTimeLeft(), 0);  // half a second after the end
  EXPECT_LT(manager->DelayedOpenTimeLeft(), Game::kSummaryDelay);
}

TEST_F(GameTest, AfterTheNukeTheSummaryWaitsTwoSeconds) {
  Level({{"timeLeft", 60}}, json::array({SpawnerAt({-8, 2, 0}, 1, 0, 1), GoalAt({11, 0, 0}, 1)}));
  Steps(10);
  ASSERT_EQ(game()->critters.size(), 1u);
  game()->OnAbilitySelected(Button(Ability::Nuke));
  ASSERT_TRUE(StepUntil([&] { return game()->gameEnded; }, 60 * 8));
  Steps(2);
  GameEngineMenuManager* manager = GameEngineMenuManager::Find();
  ASSERT_NE(manager->DelayedMenu(), nullptr);
  EXPECT_EQ(manager->DelayedMenu()->widget()->name, Game::kSummaryMenu);
  EXPECT_GT(manager->DelayedOpenTimeLeft(), Game::kSummaryDelay);  // two frames after the end
  EXPECT_LE(manager->DelayedOpenTimeLeft(), Game::kSummaryDelayAfterNuke);
}

TEST_F(GameTest, TheGoalsBarShowsTheShareOfItsQuotaTakenIn) {
  Level({{"timeLeft", 60}}, json::array({GoalAt({3, 0, 0}, 5), SpawnerAt({-11, 2, 0}, 1, 200, 1)}));
  Goal* goal = Widget::Find("Goal")->GetComponent<Goal>();
  EXPECT_NEAR(BarShare(goal), 0, 1e-5);  // nobody in yet
  for (float x : {1.5f, 1.0f}) game()->OnCritterSpawned(SpawnCritter({x, 0, 0}));
  engine().RunSeconds(2);
  ASSERT_EQ(goal->crittersLeft, 3);  // 3 of 5 still needed
  EXPECT_NEAR(BarShare(goal), 0.4f, 1e-4);
}

TEST_F(GameTest, TheGoalsScoreBurstIsDrawnInItsOwnYellow) {
  Level({{"timeLeft", 60}}, json::array({GoalAt({3, 0, 0}, 5), SpawnerAt({-11, 2, 0}, 1, 200, 1)}));
  game()->OnCritterSpawned(SpawnCritter({1.5f, 0, 0}));
  ParticleSystem* burst = Widget::Find("Goal")->GetComponent<Goal>()->particleSystemScore.Get();
  ASSERT_TRUE(StepUntil([&] { return burst->particleCount() > 0; }, 100));
  Steps(1);
  const DrawItem* item = nullptr;
  for (const auto& d : RenderSystem::Get()->frame().views.at(0).transparent)
    if (d.renderer == burst) item = &d;
  ASSERT_NE(item, nullptr);
  // White material times the particles' colours: the template's yellow is what is drawn.
  EXPECT_TRUE(item->material->vertexColors);
  EXPECT_EQ(item->material->color, Color(1, 1, 1, 1));
  EXPECT_EQ(item->material->blend, BlendMode::Alpha);  // added onto a bright sky it would be white
  ASSERT_FALSE(item->mesh->colors.empty());
  for (const Color& c : item->mesh->colors) {
    EXPECT_GT(c.r, 0.9f);
    EXPECT_GT(c.g, 0.6f);
    EXPECT_LT(c.b, 0.45f);
  }
}

TEST_F(GameTest, TheRunningStarJudgesAsTheSummaryAtAThresholdReachedExactly) {
  // Bronze needs no time at all: a level whose time has run out to 0 still shows bronze running,
  // as the summary awards it.
  Level({{"timeLeft", 1}, {"timeGold", 90}, {"timeSilver", 60}, {"timeBronze", 0}},
        json::array({SpawnerAt({-8, 3, 0}, 1, 200, 1), GoalAt({8, 0, 0}, 1)}));
  engine().RunSeconds(2);
  ASSERT_TRUE(game()->gameEnded);
  ASSERT_FLOAT_EQ(game()->timeLeft, 0);
  EXPECT_EQ(LevelResult::StarFor(game()->timeLeft, {90, 60, 0}), LevelResult::kBronze);
  EXPECT_EQ(game()->possibleStar, ReachableStar::Bronze);
}

TEST_F(GameTest, ALevelEndingAtDoubleSpeedTurnsTheSpeedButtonOffWithTheTimeScale) {
  Level({{"timeLeft", 1}}, json::array({SpawnerAt({-8, 3, 0}, 1, 200, 1), GoalAt({8, 0, 0}, 1)}));
  AbilityButton* speed = Button(Ability::Speed);
  Click(speed);
  ASSERT_TRUE(speed->isActive);
  ASSERT_TRUE(StepUntil([&] { return game()->gameEnded; }, 100));
  Steps(1);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(speed->isActive);
  EXPECT_EQ(speed->CurrentColor(), AbilityButton::kColorNormal);
}

TEST_F(GameTest, EscapeOrPPausesAndResumesAndRStartsTheLevelAfresh) {
  for (const char* key : Game::kPauseKeys) {
    SCOPED_TRACE(key);
    Time::SetTimeScale(1);
    Level({{"timeLeft", 60}}, json::array({SpawnerAt({-8, 3, 0}, 1, 200, 1), GoalAt({8, 0, 0}, 1)}));
    Click(Button(Ability::Speed));
    Input::InjectKey(key);
    Steps(2);
    EXPECT_TRUE(game()->isPaused);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    Input::InjectKey(key);
    Steps(2);
    EXPECT_FALSE(game()->isPaused);
    EXPECT_FLOAT_EQ(Time::timeScale(), 2) << "the key toggles as the pause button does";
  }
  // R: the same level again from its start, at normal speed.
  Level({{"timeLeft", 60}}, json::array({SpawnerAt({-8, 3, 0}, 1, 200, 1), GoalAt({8, 0, 0}, 1)}), "Level_6");
  engine().RunSeconds(3);
  Ref<Game> before(game());
  game()->Pause();
  Input::InjectKey(Game::kRestartKey);
  Steps(3);
  EXPECT_FALSE(before);
  ASSERT_EQ(engine().scenes().activeScene()->name(), "Level_6");
  Game* again = Widget::Find("Game")->GetComponent<Game>();
  EXPECT_FALSE(again->isPaused);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_GT(again->timeLeft, 59);
}

TEST_F(GameTest, PauseKeysDoNothingOnceTheLevelHasEnded) {
  Level({{"timeLeft", 0.1f}}, json::array({SpawnerAt({-8, 3, 0}, 1, 200, 1), GoalAt({8, 0, 0}, 1)}));
  ASSERT_TRUE(StepUntil([&] { return game()->gameEnded; }, 100));
  Input::InjectKey("escape");
  Steps(2);
  EXPECT_FALSE(game()->isPaused);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(GameTest, TheSummaryIsAskedForOnceSoItClosesByItsAnimationBeforeTheLevelReloads) {
  Level({{"timeLeft", 60}}, json::array({SpawnerAt({-3, 2, 0}, 2, 0, 0.5f), GoalAt({2, 0, 0}, 2)}));
  GameEngineMenuManager* manager = GameEngineMenuManager::Find();
  ASSERT_TRUE(StepUntil([&] { return game()->gameEnded; }, 60 * 8));
  ASSERT_TRUE(StepUntil([&] { return manager->CurrentMenu && manager->CurrentMenu->IsOpen(); }, 120));
  // What retry does: the summary closes by its animation, then its closed hook loads the
  // level again. Asked for again, it would cut the animation short: its outstanding close
  // hooks would run at once and the level would reload in the next frame.
  Ref<Game> before(game());
  manager->ShowMenu(nullptr);
  for (int frame = 0; frame < 3; ++frame) {
    Steps(1);
    ASSERT_TRUE(before) << "reloaded " << frame + 1 << " frames after the summary began to close";
    EXPECT_EQ(GameEngineMenuManager::Find()->CurrentMenu, nullptr);
  }
  engine().RunSeconds(1);
  EXPECT_FALSE(before);
  EXPECT_NE(Widget::Find("Game"), nullptr);
}
