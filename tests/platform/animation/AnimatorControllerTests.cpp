/*
 * Writes controller and clip files into the test's content folder, loads them, and checks either
 * the error or the data built from them. Broken files are loaded through Resources, which hands
 * the error back as text, while AnimatorController::Load returns null and logs the reason. A good
 * controller is then checked for sharing: states that name one clip hold the same object, and
 * curves that drive the same property use one binding.
 */
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Resources.h"
#include "tests/platform/animation/AnimationFixture.h"

#include <gtest/gtest.h>

namespace {

class AnimatorControllerTest : public AnimationTest {
 protected:
  /// The error of loading controller `name`, empty when it loads.
  std::string LoadError(const std::string& name) {
    // Goes to Resources directly because the text of the error is wanted here, not just a null
    // pointer and a log entry.
    std::string error;
    auto a = Resources::Get().LoadAsset(typeid(AnimatorController), name, error);
    // A file that loads by mistake gives an empty string, in which neither of the texts searched
    // for by the test can be found, so its case fails.
    return a ? std::string() : error;
  }
};

// The expected text is searched for anywhere in the message, so the file name in front of it is
// checked separately.
struct BadFile {
  const char* name;
  const char* json;
  const char* expected;  // the end of the message: "<json pointer>: <reason>"
};

}  // namespace

TEST_F(AnimatorControllerTest, ABrokenControllerFailsNamingTheFileAndTheEntry) {
  // Broken on purpose, and written before the loop because the "broken clip file" case refers to
  // it by name. That error names two files: the controller being loaded and then this clip.
  WriteClip("Shrug", R"({"curves": [{"path": "Arm", "property": "wiggle", "keys": [[0, 1]]}]})");
  // Positions in the expected paths count from 0, so the second state named A is reported at
  // /layers/0/states/1/name. These layers have no name of their own and appear in messages as
  // "Base Layer".
  const BadFile cases[] = {
      {"unknown state in a transition",
       R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "Nowhere", "exitTime": 1}]}]}]})",
       "/layers/0/states/0/transitions/0/to: unknown state \"Nowhere\" in layer \"Base Layer\""},
      {"condition on a missing parameter",
       R"({"layers": [{"states": [{"name": "A"}], "anyState": [{"to": "A", "conditions": [{"parameter": "Go", "mode": "If"}]}]}]})",
       "/layers/0/anyState/0/conditions/0/parameter: no parameter named \"Go\""},
      {"condition that does not fit its parameter",
       R"({"parameters": [{"name": "Speed", "type": "float"}],
           "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "Speed", "mode": "If"}]}]}]}]})",
       "/layers/0/states/0/transitions/0/conditions/0/mode: mode \"If\" does not fit parameter \"Speed\""},
      {"transition that could never wait", R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
       "/layers/0/states/0/transitions/0: a transition needs a condition or an exit time"},
      {"unknown entry state", R"({"layers": [{"entry": "B", "states": [{"name": "A"}]}]})",
       "/layers/0/entry: unknown state \"B\" in layer \"Base Layer\""},
      {"two states of one name", R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})",
       "/layers/0/states/1/name: two states named \"A\""},
      {"unknown behaviour", R"({"layers": [{"states": [{"name": "A", "behaviours": ["NoSuchBehaviour"]}]}]})",
       "/layers/0/states/0/behaviours/0: unknown state behaviour \"NoSuchBehaviour\""},
      {"missing clip", R"({"layers": [{"states": [{"name": "A", "clip": "Ghost"}]}]})",
       "/layers/0/states/0/clip: no animations asset named \"Ghost\""},
      {"broken clip file", R"({"layers": [{"states": [{"name": "A", "clip": "Shrug"}]}]})",
       "animations/Shrug.json: /curves/0/property: unknown property \"wiggle\" (position, rotation, scale or active)"},
      {"unknown component in an inline clip",
       R"({"layers": [{"states": [{"name": "A", "clip": {"curves": [{"component": "Nope", "field": "x", "keys": [[0, 1]]}]}}]}]})",
       "/layers/0/states/0/clip/curves/0/component: unknown component type \"Nope\""},
      {"field that cannot be animated",
       R"({"layers": [{"states": [{"name": "A", "clip": {"curves": [{"component": "AnimTarget", "field": "label", "keys": [[0, 1]]}]}}]}]})",
       "/layers/0/states/0/clip/curves/0/field: field \"label\" of AnimTarget cannot be animated"},
      {"keys out of order",
       R"({"layers": [{"states": [{"name": "A", "clip": {"curves": [{"property": "position", "keys": [[0.5, 0, 0, 0], [0.2, 1, 1, 1]]}]}}]}]})",
       "/layers/0/states/0/clip/curves/0/keys/1: key times must increase"},
      {"key of the wrong size",
       R"({"layers": [{"states": [{"name": "A", "clip": {"curves": [{"property": "scale", "keys": [[0, 1]]}]}}]}]})",
       "/layers/0/states/0/clip/curves/0/keys/0: a key of this curve is [time, 3 values]"},
      {"event outside the clip",
       R"({"layers": [{"states": [{"name": "A", "clip": {"length": 1, "events": [{"normalizedTime": 1.5, "function": "F"}]}}]}]})",
       "/layers/0/states/0/clip/events/0/normalizedTime: a normalized time lies between 0 and 1"},
      {"unknown key", R"({"layers": [{"states": [{"name": "A", "sped": 2}]}]})",
       "/layers/0/states/0/sped: unknown key \"sped\""},
      {"invalid JSON", R"({"layers": [)", "invalid JSON"},
  };
  // c must stay a reference into the array: &c - cases below is its index, giving Bad_0 for the
  // first case. A copy would make that subtraction meaningless.
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is a new asset name: loaded assets stay cached.
    const std::string name = std::string("Bad_") + std::to_string(&c - cases);
    WriteController(name, c.json);
    const std::string error = LoadError(name);
    EXPECT_NE(error.find("animators/" + name + ".json: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST_F(AnimatorControllerTest, LoadingByNameLogsTheReason) {
  // The capture has to exist before the load, or the message would be missed. A count of 1 also
  // rules out logging the same failure twice.
  LogCapture log;
  EXPECT_EQ(AnimatorController::Load("Missing"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "AnimatorController: no animators asset named \"Missing\""), 1);
}

TEST_F(AnimatorControllerTest, ClipsAreSharedAndTheirPropertiesBoundOnce) {
  // The clip gives no length, so the 1 second checked below comes from its last key, and the event
  // at 0.25 seconds lands at 0.25 / 1 = 0.25 in normalized time.
  WriteClip("Wave", R"({"loop": true, "curves": [
      {"path": "Arm", "property": "rotation", "keys": [[0, 0, 0, 0], [0.5, 0, 0, 45], [1, 0, 0, 0]]}],
      "events": [{"time": 0.25, "function": "OnEvent"}]})");
  // A takes the clip as it is, B sets its own loop and speed on the same clip, and C has an inline
  // clip that drives the same rotation plus a position.
  WriteController("Two", R"({"layers": [
      {"states": [{"name": "A", "clip": "Wave"}, {"name": "B", "clip": "Wave", "loop": false, "speed": 2},
                  {"name": "C", "clip": {"curves": [{"path": "Arm", "property": "rotation", "keys": [[0, 0, 90, 0]]},
                                                    {"path": "Arm", "property": "position", "keys": [[0, 1, 2, 3]]}]}}]}]})");
  auto c = Controller("Two");
  // Stops the test here on a failed load, since the lines below dereference c.
  ASSERT_TRUE(c);
  const auto& states = c->layers[0].states;
  // This compares pointers: both states must hold the very same clip, not equal copies.
  EXPECT_EQ(states[0].clip, states[1].clip);
  EXPECT_EQ(states[0].clip, AnimationClip::Load("Wave"));
  EXPECT_TRUE(states[0].loop) << "from the clip";
  EXPECT_FALSE(states[1].loop) << "the state overrides the clip";
  EXPECT_FLOAT_EQ(states[1].speed, 2.0f);
  EXPECT_FLOAT_EQ(states[0].clip->length, 1.0f);
  EXPECT_FLOAT_EQ(states[0].clip->events[0].normalizedTime, 0.25f);
  // "Arm" rotation is one property for all three states; the position is a second one.
  ASSERT_EQ(c->bindings.size(), 2u);
  EXPECT_EQ(states[0].curveBinding, std::vector<int>{0});
  // C's rotation reuses index 0, and its position gets the next one, 1. The extra parentheses keep
  // the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(states[2].curveBinding, (std::vector<int>{0, 1}));
  // A rotation takes 4 values, although its keys are written as three angles, and a position takes
  // 3. Without sharing, the three rotations and the position would need 4 + 4 + 4 + 3 = 15 instead
  // of 7.
  EXPECT_EQ(c->valueCount, 4 + 3);
}
