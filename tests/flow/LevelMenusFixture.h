#pragma once
// A level scene for the tests of the level's menus: the game's level template (which brings
// the summary, the pause menu and the scene's menu manager), a Game with the given values and
// the given objects, played at frames of 0.02 s with one physics step each.

#include "flow/MenuPause.h"
#include "flow/MenuSummary.h"
#include "framework/core/GameEngineMenuManager.h"
#include "level/Game.h"
#include "platform/core/Widget.h"
#include "progress/PlayerProfile.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

inline EngineOptions LevelMenusFrames() {
  EngineOptions o;
  o.frameTime = 0.02;
  return o;
}

class LevelMenusTest : public ::testing::Test {
 public:
  LevelMenusTest() : env(LevelMenusFrames()) {
    if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
    // The levels here play with the times of their scenes, not with those the game ships.
    env.WriteContent("config/AppConfig.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict/></plist>");
  }
  ~LevelMenusTest() override {
    if (auto* p = PlayerProfile::Instance()) p->timeBonus = 0;
    Time::SetTimeScale(1);
  }
  TestEngine env;
  Engine& engine() { return env.engine(); }

  /// Loads level `sceneName` with these Game values and objects.
  void Level(const std::string& sceneName, nlohmann::json game, nlohmann::json objects = nlohmann::json::array()) {
    nlohmann::json gameComponent = {{"type", "Game"}};
    for (auto& [k, v] : game.items()) gameComponent[k] = v;
    const nlohmann::json gameObject = {{"name", "Game"}, {"components", nlohmann::json::array({gameComponent})}};
    const nlohmann::json level = {
        {"template", "LevelBase"}, {"name", "Level"}, {"children", nlohmann::json::array({gameObject})}};
    objects.insert(objects.begin(), level);
    const nlohmann::json floor = {
        {"template", "Block"}, {"name", "Floor"}, {"position", {0, -0.5, 0}}, {"scale", {24, 1, 3}}};
    objects.push_back(floor);
    env.LoadSceneText(sceneName, nlohmann::json{{"objects", objects}}.dump());
  }
  /// A spawner that waits a long time, so the level goes on until its time is up.
  static nlohmann::json WaitingSpawner() {
    return {{"template", "Spawner"},
            {"name", "Spawner"},
            {"position", {-8, 3, 0}},
            {"components", {{{"type", "Spawner"}, {"crittersToSpawn", 1}, {"delayFirstSpawn", 200}}}}};
  }
  static nlohmann::json GoalFor(int quota) {
    return {{"template", "Goal"},
            {"name", "Goal"},
            {"position", {8, 0, 0}},
            {"components", {{{"type", "Goal"}, {"crittersRequired", quota}}}}};
  }

  Game* game() const { return Widget::Find("Game")->GetComponent<Game>(); }
  GameEngineMenuManager& manager() const { return *GameEngineMenuManager::Find(); }
  /// A menu of the level template by its path below the template's root.
  template <typename T>
  T* LevelMenu(const char* name) const {
    Widget* level = Widget::Find("Level");
    Transform* t = level ? level->transform().Find(std::string("MenuCanvas/") + name) : nullptr;
    return t ? t->widget()->GetComponent<T>() : nullptr;
  }
  MenuSummary* summary() const { return LevelMenu<MenuSummary>("MenuSummary"); }
  MenuPause* pause() const { return LevelMenu<MenuPause>("MenuPause"); }
  /// Runs until the summary is in front and has opened; false when it does not within 5 s.
  bool UntilSummaryOpened() {
    for (int i = 0; i < 250; ++i) {
      GameEngineMenu* m = manager().CurrentMenu.Get();
      if (m && m == summary() && m->menuState == MenuState::Opened) return true;
      engine().RunFrames(1);
    }
    return false;
  }
  std::string SceneName() { return engine().scenes().activeScene()->name(); }
};
