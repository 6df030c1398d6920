// A focusable control: its look with and without a controller (and with keyboard
// navigation), its neighbour lists, the confirm target, and what a covered menu does to it.

#include "framework/core/GameEngineMenu.h"
#include "framework/input/FocusInput.h"
#include "framework/input/GameEngineButtonHitArea.h"
#include "framework/input/GameEngineFocusable.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/framework/input/FocusFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// A focusable button with a "Focus" frame child, as the menus place them.
class FocusLookTest : public FocusTest {
 protected:
  // The frame exists and the fields are filled before the focusable wakes. colorNormal equals the
  // colour MakeButton gives the label, so the normal look is also the label's starting look.
  void SetUp() override {
    FocusTest::SetUp();
    button = MakeButton("Play", {0, 0});
    frame = Make("Focus", button, {180, 80});
    Add<Image>(frame)->color = Color(1, 1, 0.6f, 1);
    focusable = Focusable(button, [](GameEngineFocusable& f) {
      f.activateFocusObject = true;
      f.colorNormal = Color(0.2f, 0.1f, 0.0f, 1);
      f.colorFocus = Color(1, 1, 1, 1);
    });
    env.Step();
  }
  Widget* button = nullptr;
  Widget* frame = nullptr;
  GameEngineFocusable* focusable = nullptr;
};

TEST_F(FocusLookTest, OnATouchOnlyDeviceTheFocusedControlKeepsItsNormalLook) {
  events->SetSelectedGameObject(button);
  env.Step();
  // The event system does have the button selected here; isSelected tells whether the control
  // shows itself as focused, which takes a controller or keyboard navigation as well.
  EXPECT_FALSE(focusable->isSelected);
  EXPECT_FALSE(frame->activeSelf());
  EXPECT_EQ(LabelOf(button)->color, Color(0.2f, 0.1f, 0.0f, 1));
  EXPECT_FALSE(frame->GetComponent<Image>()->raycastTarget) << "the frame never takes the button's touches";
}

TEST_F(FocusLookTest, WithAControllerTheFocusedControlShowsItsFrameAndPulsesFromTheFirstFrame) {
  Pad(true);
  int selects = 0;
  focusable->onSelect.AddListener([&selects] { ++selects; });
  // No step follows before the checks: the select event alone must set the flag, call the
  // listener, show the frame and set the first pulse value.
  events->SetSelectedGameObject(button);
  EXPECT_TRUE(focusable->isSelected);
  EXPECT_EQ(selects, 1);
  EXPECT_TRUE(frame->activeSelf());
  // At the moment it takes the focus the pulse stands at flashTime 1.0; the label takes the
  // focus colour.
  Image* frameImage = frame->GetComponent<Image>();
  // Worked through: sin(6.0) is about -0.279, so the bracket is 0.3 + 0.721 * 0.5 = 0.660, and 0.3
  // times that gives 0.198.
  const float alpha = 0.3f * (0.3f + (std::sin(6.0f) + 1) * 0.5f);
  EXPECT_NEAR(alpha, 0.198f, 0.001f);
  EXPECT_NEAR(frameImage->color.a, alpha, 1e-4f);
  EXPECT_FLOAT_EQ(frameImage->color.r, 1.0f) << "the frame keeps its own colour";
  EXPECT_FLOAT_EQ(frameImage->color.b, 0.6f);
  EXPECT_EQ(LabelOf(button)->color, Color(1, 1, 1, 1));
  // The pulse runs on over the frame and the label, within its range.
  float low = 1, high = 0;
  // 70 frames of 1/60 s advance the sine by 7.0 radians, more than a full turn of 6.28, so both
  // ends are met: 0.3 * 0.3 = 0.09 at the lowest and 0.3 * 1.3 = 0.39 at the highest.
  for (int i = 0; i < 70; ++i) {
    env.Step();
    low = std::min(low, frameImage->color.a);
    high = std::max(high, frameImage->color.a);
    EXPECT_FLOAT_EQ(LabelOf(button)->color.a, frameImage->color.a);
  }
  EXPECT_NEAR(low, 0.09f, 0.01f);
  EXPECT_NEAR(high, 0.39f, 0.01f);
  // Losing the focus brings the normal look back.
  events->SetSelectedGameObject(nullptr);
  EXPECT_FALSE(focusable->isSelected);
  EXPECT_FALSE(frame->activeSelf());
  EXPECT_EQ(LabelOf(button)->color, Color(0.2f, 0.1f, 0.0f, 1));
}

// No controller is connected in this test, so the highlight depends only on whether the player
// last used keys or touch.
TEST_F(FocusLookTest, KeyboardNavigationShowsTheHighlightAndATouchHidesItAgain) {
  events->SetSelectedGameObject(button);
  env.Step();
  EXPECT_FALSE(frame->activeSelf());
  Key("down");  // no neighbour below: the focus stays, but the player now steers by keys
  EXPECT_TRUE(focusable->isSelected);
  EXPECT_TRUE(frame->activeSelf());
  Click({10, 10});  // a press on nothing: the selection goes and so does the highlight
  EXPECT_FALSE(frame->activeSelf());
  EXPECT_FALSE(FocusInput::KeyboardNavigation());
}

TEST_F(FocusLookTest, AControllerPluggedInShowsTheHighlightOnTheControlInFocusAndUnpluggingHidesIt) {
  events->SetSelectedGameObject(button);
  env.Step();
  // The selection does not change from here on, so no new select or deselect event can be relied
  // on: the look has to follow the controller's state as the frames run.
  Pad(true);
  env.Step();
  EXPECT_TRUE(focusable->isSelected);
  EXPECT_TRUE(frame->activeSelf());
  Pad(false);
  env.Step();
  EXPECT_FALSE(focusable->isSelected);
  EXPECT_FALSE(frame->activeSelf());
}

TEST_F(FocusLookTest, DeselectEventsWhileTheGameQuitsLeaveTheLookAlone) {
  Pad(true);
  events->SetSelectedGameObject(button);
  // Quitting must come before the deselection. In a running game the same call hides the frame and
  // clears isSelected at once.
  engine().Quit();
  events->SetSelectedGameObject(nullptr);
  EXPECT_TRUE(focusable->isSelected);
  EXPECT_TRUE(frame->activeSelf());
}

// ---------------------------------------------------------------------------------------
// Moving

class FocusMoveTest : public FocusTest {
 protected:
  // The four buttons form a column 150 apart, so the nearest one below A is B and the nearest
  // above it is Top. They get no focusable here; each test adds those it needs with its own
  // settings.
  void SetUp() override {
    FocusTest::SetUp();
    Pad(true);
    top = MakeButton("Top", {0, 150});
    a = MakeButton("A", {0, 0});
    b = MakeButton("B", {0, -150});
    c = MakeButton("C", {0, -300});
  }
  Widget *top = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(FocusMoveTest, AMoveTakesTheFirstEntryOfTheListThatMayTakeTheFocus) {
  struct Case {
    const char* what;
    bool firstActive, firstInteractable, firstAllowedWithout;
    const char* expected;
  };
  // B is the first entry of the list and C the second. The second and third rows differ only in
  // selectableIfNotInteractable: with B not interactable, the move goes on to C without the flag
  // and stops at B with it.
  const Case cases[] = {
      {"an inactive first entry is passed over", false, true, false, "C"},
      {"a non-interactable first entry is passed over", true, false, false, "C"},
      {"a non-interactable entry allowed without takes it", true, false, true, "B"},
      {"an interactable first entry takes it", true, true, false, "B"},
  };
  // Each case builds its own column, at x = -500, -250, 0 and 250; the buttons are 160 wide, so
  // the columns of the cases do not overlap.
  float x = -500;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Widget* from = MakeButton("From", {x, 0});
    Widget* first = MakeButton("B", {x, -100});
    Widget* second = MakeButton("C", {x, -200});
    x += 250;
    Focusable(first, [&](GameEngineFocusable& f) { f.selectableIfNotInteractable = k.firstAllowedWithout; });
    // This must follow Focusable(), which leaves the button active when it returns and would undo
    // an earlier SetActive(false).
    first->SetActive(k.firstActive);
    ButtonOf(first)->interactable = k.firstInteractable;
    auto* f = Focusable(from, [](GameEngineFocusable& g) { g.overideStandardNavigation = true; });
    f->down = {Ref<Selectable>(ButtonOf(first)), Ref<Selectable>(ButtonOf(second))};
    events->SetSelectedGameObject(from);
    env.Step();
    Key("dpad down");
    EXPECT_EQ(selected()->name, k.expected);
  }
}

TEST_F(FocusMoveTest, WithNoNeighbourTheFocusStaysOrTakesTheToolkitsWhenTheDirectionAllowsIt) {
  auto* from = Focusable(a, [](GameEngineFocusable& f) { f.overideStandardNavigation = true; });
  ButtonOf(c)->interactable = false;
  // A neighbour set and then taken away leaves an empty list, not a list of nothing.
  from->SetNavigationDown(ButtonOf(c));
  from->SetNavigationDown(nullptr);
  EXPECT_TRUE(from->down.empty());
  events->SetSelectedGameObject(a);
  Key("down");
  EXPECT_EQ(selected(), a) << "no list and no auto flag: the focus stays";
  // The flag lets the toolkit choose for this one direction while the list stays empty.
  from->downAuto = true;
  Key("down");
  EXPECT_EQ(selected(), b) << "the toolkit's nearest below";
  // The take-over keeps the toolkit from moving by itself in the other directions.
  events->SetSelectedGameObject(a);
  // Top lies straight above and could take the focus, but up has neither a list nor its auto flag,
  // so A keeps it.
  Key("up");
  EXPECT_EQ(selected(), a);
}

TEST_F(FocusMoveTest, AMoveOnTheSameTargetRestartsItsPulse) {
  auto* from = Focusable(a, [](GameEngineFocusable& f) { f.overideStandardNavigation = true; });
  auto* to = Focusable(b, [](GameEngineFocusable& f) { f.overideStandardNavigation = true; });
  from->SetNavigationDown(ButtonOf(b));
  to->SetNavigationDown(ButtonOf(b));  // to itself
  events->SetSelectedGameObject(a);
  Key("down");
  EXPECT_EQ(selected(), b);
  // 20 frames of 1/60 s bring the flash time from 1.0 to about 1.33, clearly past the value a
  // restart gives.
  env.Step(20);
  EXPECT_GT(to->flashTime(), 1.2f);
  Key("down");
  // The selected object is still B, yet its flash time is back at 1.0 plus the one frame that the
  // key press takes, about 1.017. Without a restart it would be above 1.33.
  EXPECT_NEAR(to->flashTime(), 1.0f + 1.0f / 60, 0.02f) << "a fresh select event";
}

TEST_F(FocusMoveTest, ACoveredMenusControlsIgnoreMovesUntilTheMenuIsInFrontAgain) {
  Widget* panel = Make("Panel", nullptr, {400, 700});
  // The panel is inactive while its components are added, so the canvas group is already there
  // when the menu wakes.
  panel->SetActive(false);
  Add<CanvasGroup>(panel);
  auto* menu = Add<GameEngineMenu>(panel);
  panel->SetActive(true);  // the menu switches itself off as it is made: show it as opened
  panel->SetActive(true);
  panel->GetComponent<CanvasGroup>()->interactable = true;
  // A and B become children of the panel so that the menu's navigation calls reach them. Top stays
  // outside and can hold the focus while the menu is covered.
  for (Widget* w : {a, b}) w->transform().SetParent(&panel->transform(), false);
  auto* from = Focusable(a, [](GameEngineFocusable& f) { f.overideStandardNavigation = true; });
  from->SetNavigationDown(ButtonOf(b));
  events->SetSelectedGameObject(a);
  menu->DisableNavigation();
  EXPECT_TRUE(from->disableNavigation);
  // Both routes are closed: the focusable's own flag stops its lists, and mode None stops the
  // toolkit from moving the focus off the button.
  EXPECT_EQ(ButtonOf(a)->navigation.mode, NavigationMode::None);
  Key("down");
  EXPECT_EQ(selected(), a);
  events->SetSelectedGameObject(top);  // a dialog's button, say
  menu->EnableNavigation();
  EXPECT_FALSE(from->disableNavigation);
  EXPECT_EQ(ButtonOf(a)->navigation.mode, NavigationMode::Explicit);
  // Enabling navigation takes the focus from Top and gives it to A, which held it when navigation
  // was disabled.
  EXPECT_EQ(selected(), a) << "the focus comes back where it was";
  env.Step();
  Key("down");
  EXPECT_EQ(selected(), b);
}

// ---------------------------------------------------------------------------------------
// Confirm

class FocusConfirmTest : public FocusMoveTest {
 protected:
  // Counts by clip name over all recorded playbacks, so other sounds do not disturb the result.
  size_t Clicks() const {
    size_t n = 0;
    for (const auto& p : AudioSystem::Get()->Playbacks())
      if (p.clip == "Click") ++n;
    return n;
  }
};

TEST_F(FocusConfirmTest, ConfirmMovesTheFocusToItsTargetAfterTheFrameWithAClick) {
  // The assertion matters most where no click is expected: without the audio service a count of 0
  // would prove nothing.
  ASSERT_NE(GameEngineAudio::Instance(), nullptr);
  auto* from = Focusable(a);
  from->SetNavigationConfirm(ButtonOf(c));
  events->SetSelectedGameObject(a);
  env.Step();
  Input::InjectKey("button a");
  // The focus moves only after the frame that sees the press, so a few frames pass before the
  // checks.
  env.Step(3);
  EXPECT_EQ(selected(), c);
  EXPECT_EQ(Clicks(), 1u);
}

// The click belongs to the press and not to the move: it is heard although C cannot take the
// focus. The return key confirms even with a controller connected.
TEST_F(FocusConfirmTest, ANonInteractableConfirmTargetClicksAndLeavesTheFocus) {
  ASSERT_NE(GameEngineAudio::Instance(), nullptr);
  auto* from = Focusable(a);
  from->SetNavigationConfirm(ButtonOf(c));
  ButtonOf(c)->interactable = false;
  events->SetSelectedGameObject(a);
  env.Step();
  Input::InjectKey("return");
  env.Step(3);
  EXPECT_EQ(selected(), a);
  EXPECT_EQ(Clicks(), 1u);
}

TEST_F(FocusConfirmTest, AConfirmTargetTakenAwayLeavesNoConfirmAndNoClick) {
  ASSERT_NE(GameEngineAudio::Instance(), nullptr);
  auto* from = Focusable(a);
  from->SetNavigationConfirm(ButtonOf(c));
  // Null clears the target. Unlike a target that is merely not interactable, a missing one gives
  // no click either.
  from->SetNavigationConfirm(nullptr);
  events->SetSelectedGameObject(a);
  env.Step();
  Input::InjectKey("button a");
  env.Step(3);
  EXPECT_EQ(selected(), a);
  EXPECT_EQ(Clicks(), 0u);
}

TEST_F(FocusConfirmTest, ConfirmOnAControlNotInFocusDoesNothing) {
  ASSERT_NE(GameEngineAudio::Instance(), nullptr);
  auto* from = Focusable(a);
  from->SetNavigationConfirm(ButtonOf(c));
  // A keeps its confirm target throughout, but B holds the focus and has no focusable, so the
  // press must neither move the focus to C nor click.
  events->SetSelectedGameObject(b);
  env.Step();
  Input::InjectKey("button a");
  env.Step(3);
  EXPECT_EQ(selected(), b);
  EXPECT_EQ(Clicks(), 0u);
}

// ---------------------------------------------------------------------------------------
// The hit area

TEST_F(FocusTest, AButtonHitAreaCatchesTouchesAndDrawsNothing) {
  Widget* w = Make("HitArea", nullptr, {300, 200});
  // The button has no image, so the hit area is the only thing a touch can land on. Its mesh has
  // no vertices, yet a press at its centre must still reach onClick.
  auto* area = Add<GameEngineButtonHitArea>(w);
  auto* button = Add<Button>(w);
  int clicks = 0;
  button->onClick.AddListener([&clicks] { ++clicks; });
  env.Step();
  EXPECT_EQ(area->Mesh().currentVertCount(), 0);
  Click(ScreenCentre(w));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
