/*
 * Feeds injected keys, axes and joystick events to the input service and checks what its queries
 * answer. Key and axis injections are read after a Step, while a joystick that connects or
 * disconnects counts at once. Answers about a key going down or up, or about a fresh selection,
 * belong to a particular frame, so the number of steps is part of the expectation. In the player
 * argument 0 is the first player and -1 stands for any player. The selection tests work on the
 * buttons that the fixture loads before each test.
 */
#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/input/GameEngineInput.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/input/Padlink.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

/// Counts the select events its object receives.
class InputSelectCounter : public Component, public ISelectHandler {
 public:
  int selects = 0;
  void OnSelect(BaseEventData&) override { ++selects; }
};
REGISTER_COMPONENT(InputSelectCounter) {}

namespace {

/// A scene with an event system and three buttons; the input service made as at start-up.
class GameEngineInputTest : public EngineTest {
 protected:
  void SetUp() override {
    // AChild sits below A so that a test can tell a selected object from a selected descendant; A,
    // B and C are siblings.
    env.LoadSceneText("Input", R"({"objects": [
      {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "AChild", "components": [{"type": "RectTransform"}, {"type": "Button"}]}]},
        {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "C", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}]})");
    input = GameEngineInput::Instance();
    // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
    // without checking it.
    ASSERT_NE(input, nullptr);
    env.Step();
  }
  Widget* W(const char* name) { return Widget::Find(name); }
  GameEngineInput* input = nullptr;
};

TEST_F(GameEngineInputTest, ActionsAnswerByNameAndByIdForAnyPlayer) {
  ASSERT_TRUE(input->IsReady());
  // The tap goes down in the next frame and up in the one after, so the first Step shows the down
  // edge and the second the up edge.
  Input::InjectKey("escape");
  env.Step();
  EXPECT_TRUE(input->GetButtonDown("UICancel", -1));
  EXPECT_TRUE(input->GetButtonDown(GameEngineInputActionID::UICancel, -1));
  EXPECT_TRUE(input->GetButtonDown(GameEngineInputActionID::UICancel, 0));
  EXPECT_TRUE(input->IsAnyButtonDown(-1));
  EXPECT_FALSE(input->GetButtonDown("UISubmit", -1));
  env.Step();
  EXPECT_TRUE(input->GetButtonUp("UICancel", -1));
  EXPECT_FALSE(input->IsAnyButtonDown(-1));
}

TEST_F(GameEngineInputTest, AnAxisBelongsToOnePlayerSoAnyPlayerReadsZero) {
  Input::InjectAxis("leftx", 0.5f);
  env.Step();
  EXPECT_FLOAT_EQ(input->GetAxis("UIHorizontal", 0), 0.5f);
  // Buttons can be asked for any player but an axis value cannot: -1 reads 0 while player 0 reads
  // 0.5. Index 5 has no player and reads 0 as well.
  EXPECT_FLOAT_EQ(input->GetAxis("UIHorizontal", -1), 0.0f);
  EXPECT_FLOAT_EQ(input->GetAxis("UIHorizontal", 5), 0.0f);
  Input::InjectKeyDown("dpad left");
  // The stick goes back to zero so that the negative direction asserted next comes from the dpad
  // key alone.
  Input::InjectAxis("leftx", 0);
  env.Step();
  EXPECT_TRUE(input->GetNegativeButtonDown("UIHorizontal", -1));
  EXPECT_TRUE(input->GetNegativeButton("UIHorizontal", 0));
  Input::InjectKeyUp("dpad left");
  env.Step();
  EXPECT_TRUE(input->GetNegativeButtonUp("UIHorizontal", -1));
}

TEST_F(GameEngineInputTest, UnknownActionsAnswerFalseWithOneWarningPerName) {
  LogCapture log;
  // A real key is held during the queries, so a false answer comes from the unknown name and not
  // from idle input.
  Input::InjectKeyDown("escape");
  env.Step();
  // Three rounds of three queries ask for "NoSuchAction" nine times, yet one warning is expected:
  // the warning is kept per name across the different query methods. An unknown id is treated the
  // same way.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(input->GetButtonDown("NoSuchAction", -1));
    EXPECT_FALSE(input->GetButton("NoSuchAction", 0));
    EXPECT_FLOAT_EQ(input->GetAxis("NoSuchAction", 0), 0.0f);
    EXPECT_FALSE(input->GetButtonDown(4242, -1));
  }
  EXPECT_FALSE(input->GetButtonDown("AnotherOne", -1));
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"NoSuchAction\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"AnotherOne\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "4242"), 1);
}

TEST_F(GameEngineInputTest, ForcedOffEveryControllerAndActionQueryAnswersNothing) {
  Padlink::JoystickConnected(1, "Xbox 360 Controller", "");
  input->forceDisabledPadlinkControllers = true;
  Input::InjectKeyDown("escape");
  env.Step();
  EXPECT_FALSE(input->IsReady());
  EXPECT_FALSE(input->IsControllerConnected());
  EXPECT_EQ(input->ConnectedControllersCount(), 0);
  EXPECT_FALSE(input->GetButtonDown("UICancel", -1));
  EXPECT_FALSE(input->PlayerHasControllerAssigned(0));
  EXPECT_EQ(input->GetControllerName(), "");
  // The flag is consulted on each query rather than only at start-up. Once it is cleared, the
  // joystick connected earlier is found again without a new connect event.
  input->forceDisabledPadlinkControllers = false;
  EXPECT_TRUE(input->IsControllerConnected());
  EXPECT_EQ(input->GetControllerName(), "Xbox 360 Controller");
}

TEST_F(GameEngineInputTest, ControllersComeAndGoWithOneEventEachAfterManySceneLoads) {
  int connected = 0, disconnected = 0, configured = 0;
  GameEngineInput::onControllerConnected.Subscribe([&] { ++connected; });
  GameEngineInput::onControllerDisconnected.Subscribe([&] { ++disconnected; });
  GameEngineInput::onControllerConfigure.Subscribe([&] { ++configured; });
  // Ten scene loads, each followed by queries that bring the library up again.
  for (int i = 0; i < 10; ++i) {
    env.LoadSceneText("Other" + std::to_string(i), R"({"objects": [{"name": "X"}]})");
    env.Step();
    EXPECT_TRUE(input->IsReady());
  }
  // Each load followed by a query configures the library once, hence 10, while the listener count
  // stays at two instead of growing with the loads. Listeners left behind by earlier scenes would
  // make the single connect below count more than once.
  EXPECT_EQ(configured, 10);
  EXPECT_EQ(Padlink::ListenerCount(), 2u);
  Padlink::JoystickConnected(3, "PS4 Controller", "");
  EXPECT_EQ(connected, 1);
  EXPECT_TRUE(input->IsControllerConnected());
  EXPECT_TRUE(input->PlayerHasControllerAssigned(0));
  EXPECT_TRUE(input->PlayerHasControllerAssigned(-1));
  Padlink::JoystickDisconnected(3);
  EXPECT_EQ(disconnected, 1);
  EXPECT_FALSE(input->PlayerHasControllerAssigned(-1));
}

TEST_F(GameEngineInputTest, PlayerQueriesOutOfRangeOrForEmptySlotsAnswerFalse) {
  Padlink::JoystickConnected(3, "PS4 Controller", "");
  ASSERT_TRUE(input->IsReady());
  EXPECT_EQ(input->PlayersCount(), 1);
  // The indices lie on both sides of the valid range, which is just 0 here; -1 is left out because
  // it means any player. A controller is connected, so the index alone causes the false answers.
  for (int index : {1, 7, -2}) {
    EXPECT_FALSE(input->PlayerHasControllerAssigned(index)) << index;
    EXPECT_FALSE(input->GetButton("UISubmit", index)) << index;
  }
  // A library that now counts more players than the slots were made for: new players are
  // fetched into new slots, never written past the old ones.
  std::string error;
  ASSERT_TRUE(Padlink::Load(R"({"players": 3, "actions": [{"name": "UISubmit", "id": 0}]})", error)) << error;
  Padlink::JoystickConnected(4, "Xbox 360 Controller", "");
  EXPECT_EQ(input->PlayersCount(), 3);
  EXPECT_TRUE(input->PlayerHasControllerAssigned(1));
  // Three players have the indices 0 to 2, so 3 is the first one past the end.
  EXPECT_FALSE(input->PlayerHasControllerAssigned(3));
}

TEST_F(GameEngineInputTest, JustSelectedNamesTheNewSelectionForOneFrame) {
  input->selectedWidget(W("B"));
  env.Step();
  // The step after the selection publishes it and the next one clears it, while the selection
  // itself stays.
  EXPECT_EQ(input->justSelectedWidget.Get(), W("B"));
  env.Step();
  EXPECT_EQ(input->justSelectedWidget.Get(), nullptr);
  EXPECT_EQ(input->selectedWidget(), W("B"));
}

TEST_F(GameEngineInputTest, SelectingTheSelectedObjectSelectsItAgain) {
  auto* counter = W("B")->AddComponent<InputSelectCounter>();
  input->selectedWidget(W("B"));
  // The object is already selected, but its handlers must still receive OnSelect, so the counter
  // reaches 2.
  input->selectedWidget(W("B"));
  EXPECT_EQ(counter->selects, 2);
  EXPECT_EQ(input->selectedWidget(), W("B"));
}

TEST_F(GameEngineInputTest, SelectObjectTakesTheFirstActiveInteractableEntry) {
  // C is selected beforehand so that an untouched selection can be told from a cleared one.
  input->selectedWidget(W("C"));
  W("A")->SetActive(false);
  W("B")->GetComponent<Button>()->SetInteractable(false);
  // Each entry fails for a different reason: an empty reference, an inactive object and a button
  // that is not interactable.
  input->SelectObject({Ref<Widget>(), Ref<Widget>(W("A")), Ref<Widget>(W("B"))});
  EXPECT_EQ(input->selectedWidget(), W("C"));  // none qualified: untouched
  W("B")->GetComponent<Button>()->SetInteractable(true);
  // A is still inactive, and B and C both qualify, so the order of the list decides for B.
  input->SelectObject({Ref<Widget>(W("A")), Ref<Widget>(W("B")), Ref<Widget>(W("C"))});
  EXPECT_EQ(input->selectedWidget(), W("B"));
}

TEST_F(GameEngineInputTest, IsObjectSelectedLooksBelowOnlyWhenAsked) {
  EXPECT_FALSE(input->IsObjectSelected(W("A"), true));
  input->selectedWidget(W("AChild"));
  EXPECT_FALSE(input->IsObjectSelected(W("A"), false));
  EXPECT_TRUE(input->IsObjectSelected(W("A"), true));
  EXPECT_TRUE(input->IsObjectSelected(W("AChild"), false));
}

TEST_F(GameEngineInputTest, SelectNextFrameWaitsAFrame) {
  input->Select(W("C"), true);
  EXPECT_NE(input->selectedWidget(), W("C"));
  env.Step(2);
  EXPECT_EQ(input->selectedWidget(), W("C"));
}

TEST_F(GameEngineInputTest, AKeyboardIsNeverReportedConnected) { EXPECT_FALSE(input->IsKeyboardConnected()); }

}  // namespace
