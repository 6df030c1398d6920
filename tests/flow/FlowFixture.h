#pragma once
// A menu scene for the flow tests: the game's menu manager and a few menus below a canvas,
// each with the shipped menu animator.

#include "framework/core/GameEngineMenu.h"
#include "framework/core/GameEngineMenuManager.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

class FlowTest : public EngineTest {
 protected:
  FlowTest() { setenv("CRITTERS_STORAGE_KEY", "0123456789abcdef0123456789abcdef", 1); }
  ~FlowTest() override { unsetenv("CRITTERS_STORAGE_KEY"); }

  /// Loads scene `sceneName` with a MenuManager (`managerFields` set on it) and menus of type
  /// `menuType` named `menus`, placed active below the object "Canvas".
  void MenuScene(const std::string& sceneName, const std::vector<std::string>& menus,
                 nlohmann::json managerFields = nlohmann::json::object(), const std::string& menuType = "Menu") {
    using nlohmann::json;
    json children = json::array();
    for (const std::string& name : menus)
      children.push_back(
          {{"name", name},
           {"components",
            {{{"type", "RectTransform"}},
             {{"type", "CanvasGroup"}},
             {{"type", "Animator"}, {"runtimeAnimatorController", "MenuPanel"}, {"updateMode", "UnscaledTime"}},
             {{"type", menuType}}}}});
    json manager = {{"type", "MenuManager"}};
    manager.update(managerFields);
    json scene = {{"objects",
                   {{{"name", "MenuManager"}, {"components", {manager}}},
                    {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", children}}}}};
    env.LoadSceneText(sceneName, scene.dump());
  }

  GameEngineMenu* MenuNamed(const std::string& name) {
    for (Transform* t : Widget::Find("Canvas")->transform().children())
      if (t->widget()->name == name) return t->widget()->GetComponent<GameEngineMenu>();
    return nullptr;
  }
  GameEngineMenuManager& manager() { return *GameEngineMenuManager::Find(); }
  void Seconds(double s) { engine().RunSeconds(s); }
};
