#include "framework/core/GameEngineDestroy.h"

#include "framework/core/GameEngineGameProfile.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
class DestroyTest : public EngineTest {};
}  // namespace

TEST_F(DestroyTest, DestroyRemovesItsObjectOnlyInANonDebugBuild) {
  for (bool debug : {false, true}) {
    // A development profile in the scene, as the framework finds one without a game provider.
    env.LoadSceneText(debug ? "Debug" : "Release", R"({"objects": [
        {"name": "GameProfile", "components": [{"type": "GameEngineGameProfileBase", "isDebugBuild": )" +
                                                     std::string(debug ? "true" : "false") + R"(}]},
        {"name": "Marked", "components": [{"type": "GameEngineDestroy", "ifNonDebug": true}]},
        {"name": "Unmarked", "components": [{"type": "GameEngineDestroy", "ifDebug": true, "ifEditor": true}]}]})");
    env.Step(1);
    EXPECT_EQ(Widget::Find("Marked") != nullptr, debug) << debug;
    EXPECT_NE(Widget::Find("Unmarked"), nullptr);
  }
}

TEST_F(DestroyTest, DestroyOnAwakeRemovesItsObject) {
  env.LoadSceneText("S", R"({"objects": [{"name": "Gone", "components": [{"type": "GameEngineDestroyOnAwake"}]}]})");
  env.Step(1);
  EXPECT_EQ(Widget::Find("Gone"), nullptr);
}

TEST_F(DestroyTest, DestroyTimedWaitsThenDestroysOrSwitchesOff) {
  env.LoadSceneText("S", R"({"objects": [
      {"name": "Timed", "components": [{"type": "GameEngineDestroyTimed", "timeOut": 0.5, "detachChildren": true}],
       "children": [{"name": "Child"}]},
      {"name": "Off", "components": [{"type": "GameEngineDestroyTimed", "timeOut": 0.5, "deactivateOnly": true}]},
      {"name": "Again", "components": [{"type": "GameEngineDestroyTimed", "timeOut": 0.5}]}]})");
  Widget* off = Widget::Find("Off");
  Widget* again = Widget::Find("Again");
  env.engine().RunSeconds(0.3);
  again->GetComponent<GameEngineDestroyTimed>()->Reset();  // the wait starts over
  EXPECT_NE(Widget::Find("Timed"), nullptr);
  env.engine().RunSeconds(0.3);
  EXPECT_EQ(Widget::Find("Timed"), nullptr);
  EXPECT_NE(Widget::Find("Child"), nullptr);  // moved out first
  EXPECT_FALSE(off->activeSelf());
  EXPECT_FALSE(off->IsDestroyed());
  EXPECT_NE(Widget::Find("Again"), nullptr);
  env.engine().RunSeconds(0.3);
  EXPECT_EQ(Widget::Find("Again"), nullptr);
}
