// The pause menu: it comes with the pause and goes with it, and resume, restart and abort.

#include "flow/MenuPause.h"
#include "framework/input/GameEngineFocusable.h"
#include "level/AbilityButton.h"
#include "level/AbilityPanel.h"
#include "level/Global.h"
#include "level/Hud.h"
#include "platform/input/Input.h"
#include "platform/input/Padlink.h"
#include "platform/ui/EventSystem.h"
#include "tests/flow/LevelMenusFixture.h"

namespace {

using nlohmann::json;

// Adds a level that stays undecided and a check for the fully opened pause menu to the shared
// level fixture.
class MenuPauseTest : public LevelMenusTest {
 public:
  // The waiting spawner keeps a critter outstanding and the goal needs one, so the level is
  // neither won nor lost while a test pauses it. With GoalFor(1) and no spawner it would be lost
  // at once.
  void PlayingLevel() { Level("Level_9", {{"timeLeft", 60}}, json::array({WaitingSpawner(), GoalFor(1)})); }
  // Both halves matter: the menu becomes current before its opening animation ends, so the state
  // check tells an open menu from one still opening.
  bool PauseMenuOpened() const {
    return manager().CurrentMenu.Get() == pause() && pause()->menuState == MenuState::Opened;
  }
  void Frames(int n) { engine().RunFrames(n); }
};

}  // namespace

TEST_F(MenuPauseTest, ThePauseButtonBringsItUpWhileTimeStandsStillAndResumeTakesItAwayAtNormalSpeed) {
  PlayingLevel();
  Frames(5);
  AbilityButton* speed = game()->global->abilityPanel->ButtonFor(static_cast<int>(Ability::Speed));
  speed->OnClicked();
  // Double speed is set up first, so that a time scale of 1 after resuming shows a return to
  // normal speed and not to the speed before the pause.
  ASSERT_FLOAT_EQ(Time::timeScale(), 2);
  game()->global->hud->OnPauseClicked();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  // It opens on unscaled time, with the game stopped.
  Frames(40);
  EXPECT_TRUE(PauseMenuOpened());
  // Read while the game stands still; the last check compares against it to show that the
  // countdown runs again.
  const float timeLeft = game()->timeLeft;
  pause()->OnResumeClicked();
  EXPECT_FALSE(game()->isPaused);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(speed->isActive);
  Frames(40);
  EXPECT_EQ(manager().CurrentMenu, nullptr);
  EXPECT_FALSE(pause()->widget()->activeSelf());
  EXPECT_LT(game()->timeLeft, timeLeft);
}

TEST_F(MenuPauseTest, EscapeBringsItUpAndTakesItAwayAgain) {
  PlayingLevel();
  Frames(5);
  Input::InjectKey("escape");
  Frames(40);
  EXPECT_TRUE(game()->isPaused);
  EXPECT_TRUE(PauseMenuOpened());
  Input::InjectKey("escape");
  Frames(40);
  EXPECT_FALSE(game()->isPaused);
  EXPECT_EQ(manager().CurrentMenu, nullptr);
  // Automatic play resumes a paused level the same way.
  game()->Pause();
  // The menu is given time to open before automatic play acts on it.
  Frames(40);
  ASSERT_TRUE(PauseMenuOpened());
  pause()->UpdateAutoplay();
  EXPECT_FALSE(game()->isPaused);
}

TEST_F(MenuPauseTest, RestartPlaysTheLevelAfreshAtNormalSpeedWithTheSameTimeBonus) {
  PlayerProfile::Instance()->timeBonus = 15;
  PlayingLevel();
  engine().RunSeconds(2);
  game()->Pause();
  Frames(40);
  // The reference goes empty when its Game is destroyed, so the check after the restart proves
  // that the scene was loaded anew and not merely reset.
  Ref<Game> before(game());
  pause()->OnRestartClicked();
  Frames(3);
  EXPECT_FALSE(before);
  ASSERT_EQ(SceneName(), "Level_9");
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(PlayerProfile::Instance()->timeBonus, 15);
  // 60 s of level time plus the bonus of 15 gives 75. The two seconds played before the restart
  // must not be missing; the tolerance covers the few frames since the load.
  EXPECT_NEAR(game()->timeLeft, 75, 0.5);
  EXPECT_FALSE(game()->isPaused);
}

TEST_F(MenuPauseTest, AbortLeavesForTheLevelListAtNormalSpeed) {
  PlayerProfile* profile = PlayerProfile::Instance();
  // Cleared first, so that the value found below can only come from this run.
  profile->lastPlayedLevel.reset();
  PlayingLevel();
  Frames(5);
  game()->Pause();
  Frames(40);
  pause()->OnAbortClicked();
  // No frame has run since the click: speed, last level and return menu are set at once, while the
  // scene itself changes in the frames that follow.
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(profile->lastPlayedLevel, "Level_9");
  EXPECT_EQ(profile->returnToMenuAfterGame, MenuPause::kMenuLevel);
  Frames(3);
  EXPECT_EQ(SceneName(), "Menu");
}

TEST_F(MenuPauseTest, StartPausesWithResumeInFocusAndTheControllersBResumesOnce) {
  Padlink::JoystickConnected(1, "Test Pad", "xbox");
  PlayingLevel();
  Frames(5);
  Input::InjectKey("button start");
  Frames(40);
  ASSERT_TRUE(PauseMenuOpened());
  Widget* focused = EventSystem::current()->currentSelectedGameObject();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->name, "Resume");
  EXPECT_TRUE(focused->GetComponent<GameEngineFocusable>()->isSelected);
  Input::InjectKey("button b");
  Frames(40);
  EXPECT_FALSE(game()->isPaused) << "B resumed, and did not pause again";
  EXPECT_EQ(manager().CurrentMenu, nullptr);
}
