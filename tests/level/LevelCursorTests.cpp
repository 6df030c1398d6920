// Level play with a controller or the keyboard: the cursor, the panel steps, giving an ability
// through the road of a touch, pausing, and an unplugged controller.

#include "level/AbilityButton.h"
#include "level/AbilityPanel.h"
#include "level/Critter.h"
#include "level/Game.h"
#include "level/Global.h"
#include "level/LevelCursor.h"
#include "level/LevelRunner.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Padlink.h"
#include "tests/level/LevelFixture.h"

namespace {

class LevelCursorTest : public LevelTest {
 protected:
  // Game and LevelCursor sit on the same object. A failed assert in SetUp makes GoogleTest skip
  // the test body, so the tests can use cursor without checking it.
  void SetUp() override {
    env.LoadScene("Level_4");
    game = Widget::Find("Game")->GetComponent<Game>();
    cursor = Widget::Find("Game")->GetComponent<LevelCursor>();
    ASSERT_NE(cursor, nullptr);
    panel = game->global->abilityPanel.Get();
  }
  // Two steps pass before the caller reads a result, which gives the level time to see the key and
  // react.
  void Tap(const char* key) {
    Input::InjectKey(key);
    Steps(2);
  }
  /// Runs until a critter walks in the level.
  Critter* FirstCritter() {
    // Waits at most 600 steps and returns null if no critter has appeared, so callers must check
    // the result.
    for (int i = 0; i < 600 && game->critters.empty(); ++i) Steps(1);
    return game->critters.empty() ? nullptr : game->critters.front().Get();
  }
  Game* game = nullptr;
  LevelCursor* cursor = nullptr;
  AbilityPanel* panel = nullptr;
};

}  // namespace

TEST_F(LevelCursorTest, ShoulderButtonsAndQAndEStepThroughThePanelAndWrapAround) {
  // Collects the buttons that stepping may stop at, in panel order: no toggles, no one-shot
  // buttons, none without charges and none that is hidden.
  std::vector<AbilityButton*> normal;
  for (auto& b : panel->abilityButtons)
    if (b && !b->isToggle && !b->isOneShot && b->countLeft > 0 && b->widget()->activeInHierarchy())
      normal.push_back(b.Get());
  ASSERT_GE(normal.size(), 1u);
  Tap("right shoulder");
  EXPECT_EQ(panel->activeAbilityButton.Get(), normal.front());
  // Going back from the first button must land on the last, and going on from there must return to
  // the first. With a single usable button both ends are the same and the checks still hold.
  Tap("left shoulder");
  EXPECT_EQ(panel->activeAbilityButton.Get(), normal.back());
  Tap("e");
  EXPECT_EQ(panel->activeAbilityButton.Get(), normal.front());
}

TEST_F(LevelCursorTest, TheStickGlidesTheCursorWhichSettlesOnTheNearestCritterAndMarksIt) {
  Critter* c = FirstCritter();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(cursor->shown());
  // Steer towards the critter, then let go: the cursor settles on it.
  const Vector3 target = c->GetScreenPosition();
  const Vector2 start = cursor->position();
  const Vector2 way = Vector2(target.x, target.y) - start;
  // Dividing by the length turns the way in pixels into a direction of length 1, so the stick is
  // pushed fully whatever the distance.
  Input::InjectAxis("leftx", way.x / glm::length(way));
  Input::InjectAxis("lefty", way.y / glm::length(way));
  Steps(1);
  EXPECT_TRUE(cursor->shown());
  EXPECT_GT(glm::length(cursor->position() - start), 1.0f);
  // The stick is held in its first direction until some critter is marked. That need not be the
  // critter steered at, so the checks below use marked() instead of c.
  for (int i = 0; i < 120 && !cursor->marked(); ++i) Steps(1);
  Input::InjectAxis("leftx", 0);
  Input::InjectAxis("lefty", 0);
  Steps(30);
  ASSERT_NE(cursor->marked(), nullptr);
  // Read again after the 30 steps, because the critter has kept moving; the cursor must be within
  // 8 pixels of where it is now.
  const Vector3 p = cursor->marked()->GetScreenPosition();
  EXPECT_LT(glm::length(Vector2(p.x, p.y) - cursor->position()), 8.0f);
}

TEST_F(LevelCursorTest, AGivesTheMarkedCritterTheSelectedAbilityAndUsesACharge) {
  Critter* c = FirstCritter();
  ASSERT_NE(c, nullptr);
  Tap("right shoulder");
  AbilityButton* selected = panel->activeAbilityButton.Get();
  ASSERT_NE(selected, nullptr);
  const int before = selected->countLeft;
  // Bring the cursor onto the critter.
  for (int i = 0; i < 300 && !cursor->marked(); ++i) {
    const Vector3 t = game->critters.front()->GetScreenPosition();
    const Vector2 way = Vector2(t.x, t.y) - cursor->position();
    Input::InjectAxis("leftx", way.x / glm::length(way));
    Input::InjectAxis("lefty", way.y / glm::length(way));
    Steps(1);
  }
  ASSERT_NE(cursor->marked(), nullptr);
  // Kept before the key is pressed, so the ability is checked on the critter that was marked at
  // that moment even if the mark moves on.
  Critter* marked = cursor->marked();
  Input::InjectAxis("leftx", 0);
  Input::InjectAxis("lefty", 0);
  Tap("space");
  EXPECT_EQ(marked->ability, selected->ability);
  EXPECT_EQ(selected->countLeft, before - 1);
}

// The same button works both ways, and the cursor is hidden while the level is paused.
TEST_F(LevelCursorTest, StartPausesAndResumesTheLevel) {
  Tap("button start");
  EXPECT_TRUE(game->isPaused);
  EXPECT_FALSE(cursor->shown());
  Tap("button start");
  EXPECT_FALSE(game->isPaused);
}

TEST_F(LevelCursorTest, AnUnpluggedControllerPausesTheLevelAndTheMenuSaysHowToResume) {
  // The number identifies the controller and has to be the same when it is disconnected below.
  Padlink::JoystickConnected(5, "Xbox 360 Controller", "");
  Steps(2);
  EXPECT_TRUE(cursor->shown());  // shown while a controller is connected
  Padlink::JoystickDisconnected(5);
  Steps(2);
  EXPECT_TRUE(game->isPaused);
  EXPECT_TRUE(game->pausedByDisconnect);
  Widget* pauseMenu = Widget::Find("MenuPause");
  ASSERT_NE(pauseMenu, nullptr);
  Widget* hint = nullptr;
  // Looks exactly two levels below MenuPause. If the hint is moved to another depth, it is not
  // found and the assert below fails.
  for (Transform* t : pauseMenu->transform().children())
    for (Transform* u : t->children())
      if (u->widget()->name == "DisconnectHint") hint = u->widget();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->activeSelf());
  // Resuming must clear pausedByDisconnect as well, or a later pause by hand would still count as
  // caused by the controller.
  Tap("p");
  EXPECT_FALSE(game->isPaused);
  EXPECT_FALSE(game->pausedByDisconnect);
  // Unplugged while paused by hand: the level stays paused, without the hint.
  Padlink::JoystickConnected(6, "Xbox 360 Controller", "");
  Tap("p");
  ASSERT_TRUE(game->isPaused);
  Padlink::JoystickDisconnected(6);
  Steps(1);
  EXPECT_TRUE(game->isPaused);
  // The flag records what caused the pause, not that a controller is missing, so it stays false
  // when the level was already paused.
  EXPECT_FALSE(game->pausedByDisconnect);
}
