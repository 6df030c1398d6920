// The whole game without a touch: from the main menu, a controller's D-pad and A reach the
// level map, pick a level, pause it with Start and come back, with the highlight on the
// control in focus at each step; B always leads back, and a dialog takes the focus and gives
// it back. Played on the shipped menu scene and levels, headless.

#include "flow/Dialog.h"
#include "flow/MenuGameMode.h"
#include "flow/MenuMain.h"
#include "flow/MenuPause.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/input/FocusInput.h"
#include "framework/input/GameEngineFocusable.h"
#include "level/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/input/Padlink.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "progress/PlayerProfile.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FocusNavigationTest : public EngineTest {
 protected:
  void SetUp() override { Padlink::JoystickConnected(1, "Test Pad", "xbox"); }
  void TearDown() override { FocusInput::Reset(); }

  GameEngineMenuManager* manager() const { return GameEngineMenuManager::Find(); }
  /// Steps until `name` is the menu in front and has opened (at most ten seconds).
  ::testing::AssertionResult UntilOpened(const std::string& name) {
    for (int i = 0; i < 600; ++i) {
      GameEngineMenuManager* m = manager();
      GameEngineMenu* menu = m ? m->CurrentMenu.Get() : nullptr;
      if (menu && menu->widget()->name == name && menu->menuState == MenuState::Opened && Focused()) {
        env.Step(2);
        return ::testing::AssertionSuccess();
      }
      env.Step();
    }
    GameEngineMenu* menu = manager() ? manager()->CurrentMenu.Get() : nullptr;
    return ::testing::AssertionFailure() << "in front: " << (menu ? menu->widget()->name : "nothing");
  }
  static Widget* Focused() {
    EventSystem* es = EventSystem::current();
    return es ? es->currentSelectedGameObject() : nullptr;
  }
  /// The control in focus is `name` and shows the highlight (its focus frame), and no other
  /// control does.
  ::testing::AssertionResult HighlightOn(const std::string& name) {
    Widget* f = Focused();
    if (!f) return ::testing::AssertionFailure() << "nothing in focus";
    if (f->name != name) return ::testing::AssertionFailure() << "in focus: " << f->Path();
    auto* focusable = f->GetComponent<GameEngineFocusable>();
    if (!focusable || !focusable->isSelected)
      return ::testing::AssertionFailure() << f->Path() << " is not highlighted";
    Transform* frame = f->transform().Find("Focus");
    if (!frame || !frame->widget()->activeInHierarchy())
      return ::testing::AssertionFailure() << f->Path() << " shows no focus frame";
    for (GameEngineFocusable* other : FindObjectsOfType<GameEngineFocusable>())
      if (other != focusable && other->isSelected)
        return ::testing::AssertionFailure() << other->widget()->Path() << " too";
    return ::testing::AssertionSuccess();
  }
  void Press(const char* button, int frames = 3) {
    Input::InjectKey(button);
    env.Step(frames);
  }
  /// A first start asks whether ads may be personalised before the main menu shows: the
  /// dialog opens with its answer "no" in focus, and A takes it.
  void AnswerTheAdsQuestionWithA() {
    ASSERT_TRUE(UntilOpened("Dialog(Clone)") || UntilOpened("Dialog"));
    EXPECT_TRUE(HighlightOn("Button"));
    EXPECT_EQ(Focused()->transform().parent()->widget()->name, "ButtonRight");
    Press("button a");
  }
  std::string SceneName() const { return SceneManager::Get().activeScene()->name(); }
  bool UntilScene(const std::string& name) {
    for (int i = 0; i < 900 && SceneName() != name; ++i) env.Step();
    return SceneName() == name;
  }
};

TEST_F(FocusNavigationTest, TheDPadAndAReachALevelPauseItWithStartAndComeBackWithTheHighlightAtEachStep) {
  env.LoadScene("Menu");
  env.Step();
  AnswerTheAdsQuestionWithA();
  // 1. The main menu opens with its first button in focus.
  ASSERT_TRUE(UntilOpened("MenuMain"));
  EXPECT_TRUE(HighlightOn("Play"));
  Press("dpad down");
  EXPECT_TRUE(HighlightOn("Audio"));
  Press("dpad up");
  EXPECT_TRUE(HighlightOn("Play"));
  Press("dpad up");
  EXPECT_TRUE(HighlightOn("Options")) << "the header's options button above";
  Press("dpad down");
  EXPECT_TRUE(HighlightOn("Play"));
  // 2. A: the level map, focus on the level to play next.
  Press("button a");
  ASSERT_TRUE(UntilOpened("MenuLevel"));
  EXPECT_TRUE(HighlightOn("ButtonLevel1"));
  // Right walks the map in its order, and the map scrolls to the focused button.
  for (int level = 2; level <= 8; ++level) Press("dpad right", 8);
  EXPECT_TRUE(HighlightOn("ButtonLevel8"));
  env.Step(90);
  Widget* eighth = Focused();
  const Rect shown = Widget::Find("MenuLevel")
                         ->transform()
                         .Find("Map/Viewport")
                         ->widget()
                         ->GetComponent<RectTransform>()
                         ->screenRect();
  const Rect button = eighth->GetComponent<RectTransform>()->screenRect();
  EXPECT_GE(button.x, shown.x - 1);
  EXPECT_LE(button.x + button.width, shown.x + shown.width + 1) << "level 8 scrolled into view";
  for (int level = 7; level >= 1; --level) Press("dpad left", 8);
  EXPECT_TRUE(HighlightOn("ButtonLevel1"));
  Press("dpad left");
  EXPECT_TRUE(HighlightOn("ButtonBack")) << "left of the first level: back";
  Press("dpad down");
  EXPECT_TRUE(HighlightOn("ButtonLevel1"));
  // 3. A picks the level: the loading menu, then the level.
  Press("button a");
  ASSERT_TRUE(UntilScene("Level_1"));
  env.Step(30);
  Game* game = Widget::Find("Game")->GetComponent<Game>();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->isPaused);
  // 4. Start pauses: the pause menu with resume in focus.
  Press("button start");
  ASSERT_TRUE(UntilOpened("MenuPause"));
  EXPECT_TRUE(game->isPaused);
  EXPECT_TRUE(HighlightOn("Resume"));
  Press("dpad down");
  EXPECT_TRUE(HighlightOn("Restart"));
  Press("dpad down");
  EXPECT_TRUE(HighlightOn("Abort"));
  // 5. Abort comes back to the map, with the level just played in focus.
  Press("button a");
  ASSERT_TRUE(UntilScene("Menu"));
  ASSERT_TRUE(UntilOpened("MenuLevel"));
  EXPECT_TRUE(HighlightOn("ButtonLevel1"));
  // 6. B leads back to the main menu.
  Press("button b");
  ASSERT_TRUE(UntilOpened("MenuMain"));
  EXPECT_TRUE(HighlightOn("Play"));
}

TEST_F(FocusNavigationTest, BLeadsBackFromEveryMenuAndADialogGivesTheFocusBack) {
  env.LoadScene("Menu");
  env.Step();
  AnswerTheAdsQuestionWithA();
  ASSERT_TRUE(UntilOpened("MenuMain"));
  // The options, through the header, and back.
  Press("dpad up");
  Press("button a");
  ASSERT_TRUE(UntilOpened("MenuOptions"));
  EXPECT_TRUE(HighlightOn("Quality"));
  // Down through every option to Back, and up again.
  for (const char* next : {"Audio", "AdsConsent", "Back"}) {
    Press("dpad down");
    EXPECT_TRUE(HighlightOn(next));
  }
  Press("dpad up");
  EXPECT_TRUE(HighlightOn("AdsConsent"));
  Press("button b");
  ASSERT_TRUE(UntilOpened("MenuMain"));
  // B on the main menu asks whether to quit: the dialog takes the focus on its safe answer.
  Press("dpad down");
  EXPECT_TRUE(HighlightOn("Audio"));
  Press("button b", 2);
  auto* main = dynamic_cast<MenuMain*>(manager()->menuMain.Get());
  ASSERT_NE(main->quitDialog(), nullptr);
  ASSERT_TRUE(UntilOpened("Dialog(Clone)") || UntilOpened("Dialog"));
  EXPECT_TRUE(HighlightOn("Button"));
  EXPECT_EQ(Focused()->transform().parent()->widget()->name, "ButtonRight");
  Press("dpad left");
  EXPECT_EQ(Focused()->transform().parent()->widget()->name, "ButtonLeft");
  Press("dpad right");
  // B answers it with the safe answer; the main menu is in front with its focus back.
  Press("button b");
  EXPECT_EQ(main->quitDialog(), nullptr);
  EXPECT_FALSE(engine().quitting());
  ASSERT_TRUE(UntilOpened("MenuMain"));
  EXPECT_TRUE(HighlightOn("Audio"));
  EXPECT_EQ(manager()->CurrentMenu.Get(), main) << "one press closed the dialog and nothing more";
  // The other games open with Back in focus; up reaches a game's buttons, B leads back.
  Press("dpad down");
  EXPECT_TRUE(HighlightOn("MoreGames"));
  Press("button a");
  ASSERT_TRUE(UntilOpened("MenuMoreGames"));
  EXPECT_TRUE(HighlightOn("Back"));
  Press("dpad up");
  ASSERT_NE(Focused(), nullptr);
  const std::string onTile = Focused()->name;
  EXPECT_TRUE(onTile == "Get" || onTile == "Play") << onTile;
  EXPECT_TRUE(HighlightOn(onTile));
  Press("button b");
  ASSERT_TRUE(UntilOpened("MenuMain"));
  EXPECT_TRUE(HighlightOn("MoreGames"));
}

}  // namespace
