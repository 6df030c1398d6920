/*
 * Loads small scenes written as JSON text and checks what the destroy components do to their
 * objects: remove them, switch them off, keep them or strip listed components from other objects.
 * The tests share one path: load a scene, let the engine run, then look objects up by name. A null
 * from Widget::Find can mean destroyed or merely switched off, so a pointer to an object that may
 * be switched off is taken beforehand. The quality tests also need the level set before the scene
 * loads, because the components judge it as the scene starts.
 */
#include "framework/core/GameEngineDestroy.h"
#include "framework/core/GameEngineGameProfile.h"
#include "framework/services/GameEngineQuality.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/QualitySettings.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
class DestroyTest : public EngineTest {};
}  // namespace

TEST_F(DestroyTest, DestroyRemovesItsObjectOnlyInANonDebugBuild) {
  // The same scene runs twice, differing only in the profile's isDebugBuild. Marked must go when
  // it is false and stay when it is true. Unmarked sets ifDebug and ifEditor but not ifNonDebug
  // and must survive both runs, so neither of those flags removes an object here.
  for (bool debug : {false, true}) {
    // A development profile in the scene, as the framework finds one without a game provider.
    env.LoadSceneText(debug ? "Debug" : "Release", R"({"objects": [
        {"name": "GameProfile", "components": [{"type": "GameEngineGameProfileBase", "isDebugBuild": )" +
                                                       std::string(debug ? "true" : "false") + R"(}]},
        {"name": "Marked", "components": [{"type": "GameEngineDestroy", "ifNonDebug": true}]},
        {"name": "Unmarked", "components": [{"type": "GameEngineDestroy", "ifDebug": true, "ifEditor": true}]}]})");
    // The lookups have to follow a step, which gives the components their chance to act and a
    // requested destruction its time to take effect.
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

// The clock is read at 0.3, 0.6 and 0.9 s against time-outs of 0.5 s. Timed and Off run out
// between the first two readings. Again is reset at 0.3 s and so falls due at 0.8 s: still there
// at 0.6 s, gone at 0.9 s.
TEST_F(DestroyTest, DestroyTimedWaitsThenDestroysOrSwitchesOff) {
  env.LoadSceneText("S", R"({"objects": [
      {"name": "Timed", "components": [{"type": "GameEngineDestroyTimed", "timeOut": 0.5, "detachChildren": true}],
       "children": [{"name": "Child"}]},
      {"name": "Off", "components": [{"type": "GameEngineDestroyTimed", "timeOut": 0.5, "deactivateOnly": true}]},
      {"name": "Again", "components": [{"type": "GameEngineDestroyTimed", "timeOut": 0.5}]}]})");
  // Fetched while the object is still active, since Find could not return it once the time-out has
  // switched it off.
  Widget* off = Widget::Find("Off");
  Widget* again = Widget::Find("Again");
  env.engine().RunSeconds(0.3);
  again->GetComponent<GameEngineDestroyTimed>()->Reset();  // the wait starts over
  EXPECT_NE(Widget::Find("Timed"), nullptr);
  env.engine().RunSeconds(0.3);
  EXPECT_EQ(Widget::Find("Timed"), nullptr);
  EXPECT_NE(Widget::Find("Child"), nullptr);  // moved out first
  // With deactivateOnly the object ends inactive but still exists, so its pointer stays usable
  // after the time-out.
  EXPECT_FALSE(off->activeSelf());
  EXPECT_FALSE(off->IsDestroyed());
  EXPECT_NE(Widget::Find("Again"), nullptr);
  env.engine().RunSeconds(0.3);
  EXPECT_EQ(Widget::Find("Again"), nullptr);
}

namespace {

/// The quality service stands at `level` before the scene's objects wake.
class DestroyOnQualityTest : public EngineTest {
 protected:
  // Runs before the first AtLevel call of a test, so the variable and an active scene are in place
  // when the quality service is first asked for.
  void SetUp() override {
    setenv("CRITTERS_STORAGE_KEY", "0123456789abcdef0123456789abcdef", 1);
    env.LoadSceneText("Empty", R"({"objects": []})");
  }
  // The environment variable and the current quality settings belong to the whole process, so both
  // are put back here. Otherwise the level chosen by one test would carry over into the next.
  void TearDown() override {
    unsetenv("CRITTERS_STORAGE_KEY");
    QualitySettings::Current() = QualitySettings::Preset(2);
  }
  void AtLevel(int level) { GameEngineQuality::Instance()->SetQualityLevel(static_cast<QualityLevel>(level)); }
};

}  // namespace

TEST_F(DestroyOnQualityTest, ObjectsOutsideTheLevelRangeAreSwitchedOffOrDestroyed) {
  // `kept` is the outcome for the two objects with a minimum level, Gone and Off. LowOnly and
  // Always have their own expectations below.
  struct Case {
    int level;
    bool kept;
  };
  // The minimum is inclusive: level 0 lies below Medium and loses the objects, level 1 is Medium
  // itself and keeps them, level 2 lies above. The scene writes that minimum once as "Medium" and
  // once as 1, and one `kept` flag serves both because they name the same level.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE(c.level);
    // Has to come before the load, as the components compare against the level current when their
    // scene starts.
    AtLevel(c.level);
    env.LoadSceneText("S", R"({"objects": [
        {"name": "Gone", "components": [{"type": "GameEngineDestroyObjectOnQuality", "minimumQualityLevel": "Medium"}]},
        {"name": "Off", "components": [{"type": "GameEngineDestroyObjectOnQuality", "minimumQualityLevel": 1, "justDisable": true}]},
        {"name": "LowOnly", "components": [{"type": "GameEngineDestroyObjectOnQuality", "maximumQualityLevel": "Low"}]},
        {"name": "Always", "components": [{"type": "GameEngineDestroyObjectOnQuality"}]}]})");
    Widget* off = nullptr;  // Find sees active objects only
    // Taken from the scene's roots because this also reaches an inactive object, and taken before
    // the step so that the same pointer serves whether the object is kept or switched off. It
    // works only while Off has no parent.
    for (Widget* root : engine().scenes().activeScene()->roots())
      if (root->name == "Off") off = root;
    env.Step(1);
    EXPECT_EQ(Widget::Find("Gone") != nullptr, c.kept);
    // An assertion that ends the test, because the next lines dereference the pointer.
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->IsDestroyed());
    EXPECT_EQ(off->activeSelf(), c.kept);
    // The maximum is inclusive too: at level 0 the object's own maximum, Low, is met and it stays,
    // while levels 1 and 2 exceed it.
    EXPECT_EQ(Widget::Find("LowOnly") != nullptr, c.level == 0);
    EXPECT_NE(Widget::Find("Always"), nullptr);
  }
}

TEST_F(DestroyOnQualityTest, ListedComponentsAreDestroyedOrLightsSwitchedOff) {
  // Level 0 lies below both minimums in the scene, High and Medium, so both listing components
  // act.
  AtLevel(0);
  // Opened before the load so that messages logged while the scene starts are counted as well.
  LogCapture log;
  env.LoadSceneText("S", R"({"objects": [
      {"name": "Sun", "components": [{"type": "Light"}, {"type": "Camera"}]},
      {"name": "Lamp", "components": [{"type": "Light"}, {"type": "Camera"}]},
      {"name": "Disable", "components": [{"type": "GameEngineDestroyComponentsOnQuality", "minimumQualityLevel": "High",
         "justDisable": true, "components": [{"ref": "Sun", "component": "Light"}, {"ref": "Sun", "component": "Camera"}]}]},
      {"name": "Remove", "components": [{"type": "GameEngineDestroyComponentsOnQuality", "minimumQualityLevel": "Medium",
         "components": [{"ref": "Lamp", "component": "Light"}, {"ref": "Lamp", "component": "Camera"}]}]}]})");
  env.Step(1);
  Widget* sun = Widget::Find("Sun");
  ASSERT_TRUE(sun->GetComponent<Light>());
  // justDisable switches a light off and leaves it in place. A camera cannot be switched off this
  // way: it stays enabled and the attempt is logged as one error naming object and component.
  EXPECT_FALSE(sun->GetComponent<Light>()->enabled());
  EXPECT_TRUE(sun->GetComponent<Camera>()->enabled());
  EXPECT_EQ(log.Count(LogLevel::Error, "Cannot disable component Sun (Camera)"), 1);
  Widget* lamp = Widget::Find("Lamp");
  // Without justDisable the listed components are removed whatever their kind, while the object
  // that held them stays and can still be found.
  EXPECT_EQ(lamp->GetComponent<Light>(), nullptr);
  EXPECT_EQ(lamp->GetComponent<Camera>(), nullptr);
}
