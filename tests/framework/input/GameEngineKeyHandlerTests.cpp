/*
 * Checks when a key handler passes the cancel action on to its onKeyDown listeners. Scene() builds
 * the two menus, fetches the input service and the menu manager and hooks a counter for each menu
 * into fired; a test then brings a menu to the front, taps a key and compares the counts. By
 * default a handler answers only while its own object is selected. When isAndroidTV returns true,
 * the menu in front decides instead and no selection is needed.
 */
#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/core/GameEngineMenu.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/input/GameEngineInput.h"
#include "framework/input/GameEngineKeyHandler.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

using nlohmann::json;

namespace {

/// Two menus, "Main" and "Dialog", each with a back control "<menu>Back" whose key handler
/// listens for the cancel action; `handler` adds fields to both handlers.
class KeyHandlerTest : public EngineTest {
 protected:
  // The hook is static and outlives the test, so it is cleared here to keep a later test from
  // running as a TV.
  void TearDown() override { GameEngineBuildConfiguration::isAndroidTV = nullptr; }

  void Scene(json handler = json::object()) {
    json menus = json::array();
    for (const char* name : {"Main", "Dialog"}) {
      json h = {{"type", "GameEngineKeyHandler"}, {"keys", {"UICancel"}}};
      // Fields of the same name are replaced, not merged: a test that passes "keys" replaces the
      // default list with its own.
      h.update(handler);
      // A brace list becomes a JSON object when each element is a pair led by a string, and an
      // array otherwise. The extra brace level around a component therefore keeps "components" an
      // array of objects.
      menus.push_back(
          {{"name", name},
           {"components",
            {{{"type", "RectTransform"}},
             {{"type", "CanvasGroup"}},
             {{"type", "GameEngineMenu"}, {"openImmediateAndSkipAnimation", true}}}},
           {"children",
            {{{"name", std::string(name) + "Back"},
              {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "Button"}}, h}}}}}});
    }
    json scene = {{"objects",
                   {{{"name", "MenuManager"}, {"components", {{{"type", "GameEngineMenuManager"}}}}},
                    {{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}},
                    {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", menus}}}}};
    env.LoadSceneText("Menus", scene.dump());
    input = GameEngineInput::Instance();
    manager = GameEngineMenuManager::Find();
    ASSERT_NE(manager, nullptr);
    for (const char* name : {"Main", "Dialog"}) {
      Widget* back = Back(name);
      ASSERT_NE(back, nullptr);
      back->GetComponent<GameEngineKeyHandler>()->onKeyDown.AddListener([this, name] { ++fired[name]; });
    }
    env.Step();
  }
  /// A menu's object, found also while it is hidden.
  static Widget* MenuObject(const std::string& name) {
    for (Transform* t : Widget::Find("Canvas")->transform().children())
      if (t->widget()->name == name) return t->widget();
    return nullptr;
  }
  static Widget* Back(const std::string& menu) {
    Widget* m = MenuObject(menu);
    // Relies on the back control being the first child of its menu, as Scene() builds it. An
    // unknown menu gives null.
    return m ? m->transform().children().front()->widget() : nullptr;
  }
  GameEngineMenu* Menu(const char* name) { return MenuObject(name)->GetComponent<GameEngineMenu>(); }
  /// Main in front, then Dialog pushed over it.
  void DialogOverMain() {
    manager->ShowMenu(Menu("Main"));
    env.Step(3);
    manager->PushMenu(Menu("Dialog"));
    env.Step(3);
    ASSERT_EQ(manager->CurrentMenu.Get(), Menu("Dialog"));
  }
  /// A key tap: down in the next frame, up in the one after.
  void Press(const char* key) {
    Input::InjectKey(key);
    // Two steps use up both halves of the tap, so the next Press starts with the key released.
    env.Step(2);
  }

  GameEngineInput* input = nullptr;
  GameEngineMenuManager* manager = nullptr;
  std::map<std::string, int> fired;
};

TEST_F(KeyHandlerTest, WithoutAKeyboardTheBackKeyReachesOnlyTheMenuInFront) {
  GameEngineBuildConfiguration::isAndroidTV = [] { return true; };
  Scene();
  DialogOverMain();
  ASSERT_TRUE(Back("Main")->GetComponent<GameEngineKeyHandler>()->checksBackKey());
  // Nothing is selected: the back key still answers, but only for the dialog in front.
  Press("escape");
  EXPECT_EQ(fired["Dialog"], 1);
  // Main's handler checks the back key as well, so its zero comes from the dialog standing in
  // front.
  EXPECT_EQ(fired["Main"], 0);
}

TEST_F(KeyHandlerTest, WithoutAKeyboardTheBackKeyHonoursTheOtherConditions) {
  GameEngineBuildConfiguration::isAndroidTV = [] { return true; };
  // The condition goes into both handlers. Once Main is inactive, Dialog's handler stays silent
  // too, although its menu is in front.
  Scene({{"onlyIfWidgetsAreActive", {{{"ref", "Canvas/Main"}}}}});
  DialogOverMain();
  MenuObject("Main")->SetActive(false);
  Press("escape");
  EXPECT_EQ(fired["Dialog"], 0);
}

TEST_F(KeyHandlerTest, WithAKeyboardOnlyTheSelectedHandlerAnswersAndTheBackKeyPathIsOff) {
  Scene();
  manager->ShowMenu(Menu("Main"));
  env.Step(3);
  EXPECT_FALSE(Back("Main")->GetComponent<GameEngineKeyHandler>()->checksBackKey());
  Press("escape");
  EXPECT_EQ(fired["Main"], 0);  // not selected
  input->selectedWidget(Back("Main"));
  Press("escape");
  EXPECT_EQ(fired["Main"], 1);
}

TEST_F(KeyHandlerTest, TheControllersBAndBackCancelLikeEscape) {
  Scene();
  manager->ShowMenu(Menu("Main"));
  env.Step(3);
  input->selectedWidget(Back("Main"));
  Press("button b");
  Press("button back");
  EXPECT_EQ(fired["Main"], 2);
}

TEST_F(KeyHandlerTest, TwoMatchingNamesFireTwiceInOneFrame) {
  // Each matching entry fires on its own: two equal names in keys and one in actionIDs give 2 + 1
  // = 3 calls for a single tap.
  Scene({{"keys", {"UICancel", "UICancel"}}, {"actionIDs", {"UICancel"}}});
  manager->ShowMenu(Menu("Main"));
  env.Step(3);
  input->selectedWidget(Back("Main"));
  Press("escape");
  EXPECT_EQ(fired["Main"], 3);
}

TEST_F(KeyHandlerTest, NothingFiresWhileTheNewsfeedShows) {
  Scene();
  manager->ShowMenu(Menu("Main"));
  env.Step(3);
  input->selectedWidget(Back("Main"));
  GameEngineInput::isNewsfeedShowing = [] { return true; };
  Press("escape");
  GameEngineInput::isNewsfeedShowing = nullptr;
  EXPECT_EQ(fired["Main"], 0);
  // Same selection and same key with the hook removed: the count goes from 0 to 1, so the earlier
  // press was dropped and not delivered late.
  Press("escape");
  EXPECT_EQ(fired["Main"], 1);
}

}  // namespace
