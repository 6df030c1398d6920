#pragma once
// A menu scene with the level map and the loading menu from the game's templates, on a
// canvas over the 1280 x 720 test screen, with a menu manager and an event system. The
// build list holds the menu and `levels` levels.

#include "flow/ButtonLevel.h"
#include "flow/MenuGameMode.h"
#include "flow/MenuLevelLoading.h"
#include "flow/MenuManager.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/ui/GameEngineUILineConnection.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progress/PlayerProfile.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

class LevelSelectionTest : public EngineTest {
 protected:
  /// Writes the build list and the scene, and loads it (the map not yet open), with the
  /// player's progress forgotten.
  /// `animated`: the menus open and close through their animators.
  void LoadMap(int levels, bool animated = false) {
    if (GameEngineStorage* storage = GameEngineStorage::Instance()) storage->plist.Clear();
    nlohmann::json scenes = {"Menu"};
    for (int n = 1; n <= levels; ++n) scenes.push_back("Level_" + std::to_string(n));
    env.WriteContent("build.json", nlohmann::json{{"scenes", scenes}}.dump());
    nlohmann::json map = {{"type", "MenuGameMode"},
                          {"openImmediateAndSkipAnimation", !animated},
                          {"menuLevelLoading", {{"ref", "Canvas/MenuLevelLoading"}}}};
    nlohmann::json scene = {
        {"objects",
         {{{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}},
          {{"name", "MenuManager"},
           {"components", {{{"type", "MenuManager"}, {"menuLevel", {{"ref", "Canvas/MenuLevel"}}}}}}},
          {{"name", "Canvas"},
           {"components",
            {{{"type", "Canvas"}},
             {{"type", "CanvasScaler"},
              {"uiScaleMode", "ScaleWithScreenSize"},
              {"referenceResolution", {1136, 640}},
              {"matchWidthOrHeight", 1}}}},
           {"children",
            {{{"template", "MenuLevel"}, {"components", {map}}},
             {{"template", "MenuLevelLoading"},
              {"components", {{{"type", "MenuLevelLoading"}, {"openImmediateAndSkipAnimation", !animated}}}}}}}}}}};
    env.LoadSceneText("Menu", scene.dump());
    manager = Widget::Find("MenuManager")->GetComponent<MenuManager>();
    // The menus are switched off until they are shown: found below the canvas.
    Transform& canvas = Widget::Find("Canvas")->transform();
    menu = canvas.Find("MenuLevel")->widget()->GetComponent<MenuGameMode>();
    loading = canvas.Find("MenuLevelLoading")->widget()->GetComponent<MenuLevelLoading>();
    ASSERT_TRUE(manager && menu && loading);
    profile = PlayerProfile::Instance();
    env.Step();
  }
  /// Shows the map and runs `frames` frames.
  void OpenMap(int frames = 3) {
    manager->ShowMenu(menu, true, 0);
    env.Step(frames);
  }
  /// Marks levels 1 to `n` completed (which opens levels 2 to n + 1).
  void Complete(int n) {
    for (int i = 1; i <= n; ++i) profile->LevelUnlock("Level_" + std::to_string(i), false);
  }

  Widget* MapObject(const std::string& path) const {
    Transform* t = menu->widget()->transform().Find(path);
    return t ? t->widget() : nullptr;
  }
  static Widget* MapObjectOf(const Component* c, const std::string& path) {
    Transform* t = c->widget()->transform().Find(path);
    return t ? t->widget() : nullptr;
  }
  Widget* ButtonObject(int n) const { return MapObject("Map/Viewport/Content/ButtonLevel" + std::to_string(n)); }
  ButtonLevel* Button(int n) const {
    Widget* w = ButtonObject(n);
    return w ? w->GetComponent<ButtonLevel>() : nullptr;
  }
  Color ButtonColor(int n) const { return ButtonObject(n)->GetComponent<Image>()->color; }
  bool StarShown(int n) const {
    return MapObject("Map/Viewport/Content/ButtonLevel" + std::to_string(n) + "/Star")->activeSelf();
  }
  /// The line joining level n - 1 to level n.
  GameEngineUILineConnection* Line(int n) const {
    return MapObject("Map/Viewport/Lines/Line" + std::to_string(n))->GetComponent<GameEngineUILineConnection>();
  }
  /// Whether the button lies wholly inside the map's visible area on the screen.
  bool InView(int n) const {
    const Rect view = RectTransform::Of(MapObject("Map/Viewport"))->screenRect();
    const Rect b = RectTransform::Of(ButtonObject(n))->screenRect();
    return b.x >= view.x - 0.5f && b.xMax() <= view.xMax() + 0.5f;
  }

  MenuManager* manager = nullptr;
  MenuGameMode* menu = nullptr;
  MenuLevelLoading* loading = nullptr;
  PlayerProfile* profile = nullptr;
};
