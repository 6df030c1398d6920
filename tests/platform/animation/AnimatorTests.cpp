/*
 * Drives Animator through controllers written as JSON text: a test usually writes a controller,
 * makes an animator with it, advances frames and then compares state names, animated values,
 * recorded hooks or log lines. The controller has to be written before the animator that names it
 * is made. Parameter changes show in the state machine only once a frame has run, so setters are
 * followed by env.Step for a number of frames or Run for a number of seconds. The expected numbers
 * rest on frames of 1/60 s, except where a test passes its own frame length. Hooks arrive in a
 * static list that the recording states of a test share.
 */
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/core/Time.h"
#include "tests/platform/animation/AnimationFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Idle -> Walk on the trigger "Walk"; Walk (0.5 s, not looping) goes back at its end.
const char* kWalker = R"({
  "parameters": [{"name": "Walk", "type": "trigger"}, {"name": "Speed", "type": "float", "default": 1}],
  "layers": [{
    "states": [
      {"name": "Idle", "transitions": [{"to": "Walk", "conditions": [{"parameter": "Walk", "mode": "If"}]}]},
      {"name": "Walk", "behaviours": ["RecordingBehaviour"],
       "clip": {"curves": [{"path": "Child", "property": "position", "keys": [[0, 0, 0, 0], [0.5, 1, 0, 0]]}]},
       "transitions": [{"to": "Idle", "exitTime": 1}]}
    ]
  }]
})";

// The menu contract: "IsOpen" opens and closes, the close state leaves toward "Closed".
const char* kMenu = R"({
  "parameters": [{"name": "IsOpen", "type": "bool"}, {"name": "DidOpen", "type": "bool"}],
  "layers": [{
    "entry": "Closed",
    "states": [
      {"name": "Closed", "transitions": [{"to": "Open", "conditions": [{"parameter": "IsOpen", "mode": "If"}]}]},
      {"name": "Open", "behaviours": ["RecordingBehaviour"],
       "clip": {"curves": [{"component": "AnimTarget", "field": "alpha", "keys": [[0, 0], [0.5, 1]]}]},
       "transitions": [{"to": "Close", "conditions": [{"parameter": "IsOpen", "mode": "IfNot"}]}]},
      {"name": "Close", "behaviours": ["RecordingBehaviour"],
       "clip": {"curves": [{"component": "AnimTarget", "field": "alpha", "keys": [[0, 1], [0.25, 0]]}]},
       "transitions": [{"to": "Closed", "exitTime": 1}]}
    ]
  }]
})";

// Flattens the recorded calls to "State.Hook" in the order they came. Update is left out because
// its count depends on the number of frames run, so tests can compare the whole list exactly.
std::vector<std::string> Hooks() {
  std::vector<std::string> out;
  for (const auto& c : RecordingBehaviour::Calls())
    if (c.hook != "Update") out.push_back(c.state + "." + c.hook);
  return out;
}

class AnimatorTest : public AnimationTest {};

/// Replaces its animator's controller from inside its own hook, then touches itself.
class SwapBehaviour : public StateMachineBehaviour {
 public:
  // Static because the controller text only names the class, so a test has no instance to hand the
  // controller to. It must be set before the state is entered.
  static inline std::shared_ptr<AnimatorController> next;
  void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
    a.SetRuntimeAnimatorController(next);
    // Writes to this object after the controller that named it has been replaced. The animator
    // therefore has to keep the behaviour alive until the hook returns, or this line touches freed
    // memory.
    entered = true;
  }
  bool entered = false;
};
// Makes the class available under its name to the "behaviours" list of a controller.
REGISTER_STATE_BEHAVIOUR(SwapBehaviour);

}  // namespace

TEST_F(AnimatorTest, ATriggerMovesTheStateMachineAlongItsTransitionOnce) {
  WriteController("Walker", kWalker);
  Animator* a = MakeAnimator("Walker");
  // With no trigger set, Idle has no condition that holds, so the animator stays in the first
  // state of the list.
  env.Step(2);
  EXPECT_EQ(StateName(a), "Idle");

  // Set twice before the animator runs: still one pass through Walk.
  a->SetTrigger("Walk");
  // A trigger is a flag and not a counter: the second call finds it set already and adds no second
  // pass.
  a->SetTrigger("Walk");
  env.Step(1);
  EXPECT_EQ(StateName(a), "Walk");
  // 0.6 s covers the 0.5 s walk, so the transition with exit time 1 has led back to Idle.
  Run(0.6);
  EXPECT_EQ(StateName(a), "Idle");
  // Were the trigger still set, Idle would leave for Walk again during this second.
  Run(1.0);
  EXPECT_EQ(StateName(a), "Idle") << "the trigger was used up by the first transition";
  // One Enter and one Exit also rule out a second walk that began and ended between the state
  // checks.
  EXPECT_EQ(Hooks(), (std::vector<std::string>{"Walk.Enter", "Walk.Exit"}));

  // A trigger reset before the update moves nothing.
  a->SetTrigger("Walk");
  a->ResetTrigger("Walk");
  env.Step(3);
  EXPECT_EQ(StateName(a), "Idle");
}

TEST_F(AnimatorTest, ABoolDrivenOpenCloseCycleSurvivesSwitchingTheAnimatorOffWhileOpen) {
  WriteController("Menu", kMenu);
  Animator* a = MakeAnimator("Menu");
  AnimTarget* panel = Target(a);
  // Starts from the closed look, so that a later 1 can only come from the clip of "Open".
  panel->alpha = 0;
  env.Step(1);
  EXPECT_EQ(StateName(a), "Closed");
  EXPECT_TRUE(a->isInitialized());

  // Open: the state is entered in the next update and plays its 0.5 s once.
  a->SetBool("IsOpen", true);
  // One frame is enough to become current, because the transition has no fade. That frame leaves
  // the new state at time 0, and its clip advances from the next frame on.
  env.Step(1);
  EXPECT_EQ(StateName(a), "Open");
  int frames = 0;
  // The limit of 100 frames ends the loop with a failed count instead of a hang if the state never
  // reaches 1.
  while (a->GetCurrentAnimatorStateInfo(0).normalizedTime < 1 && frames < 100) {
    env.Step(1);
    ++frames;
  }
  // The entering frame is not counted: 30 further frames of 1/60 s make the 0.5 s of the clip.
  EXPECT_EQ(frames, 30) << "0.5 s at 60 frames per second";
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 0.5f);
  EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).loop);
  EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
  // "Open" has no exit by time, so it stays current after its clip has ended and its time must not
  // run past 1.
  env.Step(10);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f) << "a state that does not loop holds at 1";

  // Opened: the menu switches its animator off. Nothing moves, nothing is forgotten.
  a->SetEnabled(false);
  panel->alpha = 0.75f;  // code owns the value while the animator is off
  // Half a second in which a running animator would have written 1 over the 0.75 above.
  env.Step(30);
  EXPECT_TRUE(a->isInitialized());
  EXPECT_EQ(StateName(a), "Open");
  EXPECT_TRUE(a->GetBool("IsOpen"));
  EXPECT_FLOAT_EQ(panel->alpha, 0.75f);

  // Closing: on again, "IsOpen" false, through the close state toward "Closed".
  a->SetEnabled(true);
  a->SetBool("IsOpen", false);
  // The bool was changed after the animator came back on, and this one frame both sees it and
  // enters "Close".
  env.Step(1);
  EXPECT_EQ(StateName(a), "Close");
  // 0.3 s is longer than the 0.25 s clip of "Close", so its exit time has passed.
  Run(0.3);
  EXPECT_EQ(StateName(a), "Closed");
  // "Closed" has no clip, so the value is the last one "Close" wrote.
  EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
  // A transition enters its destination before it leaves its source.
  EXPECT_EQ(Hooks(), (std::vector<std::string>{"Open.Enter", "Close.Enter", "Open.Exit", "Close.Exit"}));
}

TEST_F(AnimatorTest, BehavioursSeeEnterThenEveryUpdateThenExit) {
  WriteController("Walker", kWalker);
  Animator* a = MakeAnimator("Walker");
  a->SetTrigger("Walk");
  // One second is twice the walk, so the list ends with the Exit and nothing is recorded after it.
  Run(1.0);
  const auto& calls = RecordingBehaviour::Calls();
  // Stops the test before front() and back() are read from an empty list, and asks for at least
  // one update between the two ends.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front().hook, "Enter");
  EXPECT_EQ(calls.front().normalizedTime, 0.0f);
  EXPECT_EQ(calls.back().hook, "Exit");
  // The walk lasts 0.5 s: one update per frame in between, with time moving forward.
  int updates = 0;
  float last = 0;
  // Skips the first and last call, which are checked above. Writing i + 1 < size avoids
  // subtracting from an unsigned size.
  for (size_t i = 1; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].hook, "Update") << i;
    EXPECT_EQ(calls[i].state, "Walk");
    EXPECT_EQ(calls[i].layer, 0);
    // The comparison is strict and starts from 0, so the first update must already be past the
    // start and no two updates may share a time.
    EXPECT_GT(calls[i].normalizedTime, last);
    last = calls[i].normalizedTime;
    ++updates;
  }
  // The end lies 30 frames after the entering one. Frames 1 to 29 give an Update, and the 30th
  // reaches time 1 and takes the transition, which gives the Exit instead.
  EXPECT_EQ(updates, 29);
  EXPECT_GE(calls.back().normalizedTime, 1.0f);
}

TEST_F(AnimatorTest, AnEventFiresOncePerLoopEvenWhenAFrameIsLongerThanTheClip) {
  // A 0.25 s loop with an event at 0.7 of it: due at 0.175 s, 0.425 s, 0.675 s, ...
  WriteController("Loop", R"({"layers": [{"states": [{"name": "Spin", "loop": true,
      "clip": {"length": 0.25, "events": [{"normalizedTime": 0.7, "function": "OnEvent"}]}}]}]})");
  Animator* a = MakeAnimator("Loop");
  a->updateMode = AnimatorUpdateMode::UnscaledTime;
  AnimTarget* receiver = Target(a);
  // Counts the events due by time t. For t = 0.47: (0.47 - 0.175) / 0.25 = 1.18, rounded down to
  // 1, plus the first one makes 2.
  auto dueBy = [](double t) { return t < 0.175 ? 0 : static_cast<int>(std::floor((t - 0.175) / 0.25)) + 1; };

  struct Frame {
    double seconds;
  };
  // Ordinary frames, then frames longer than the clip (the last spans several loops).
  const Frame frames[] = {{0.05}, {0.1}, {0.02}, {0.3}, {0.3}, {0.26}, {1.1}, {0.01}};
  // Running total of the frame lengths: 0.05, 0.15, 0.17, 0.47, 0.77, 1.03, 2.13 and 2.14 s, for
  // which 0, 0, 0, 2, 3, 4, 8 and 8 events are due. The 1.1 s frame alone has to deliver four.
  double t = 0;
  for (const Frame& f : frames) {
    // Runs one frame of the given length, which env.Step with its fixed frames cannot do.
    engine().RunFrame(f.seconds);
    t += f.seconds;
    // Compares the total after every frame, so an event fired twice fails just as one that was
    // skipped.
    EXPECT_EQ(static_cast<int>(receiver->received.size()), dueBy(t)) << "after " << t << " s";
  }
}

TEST_F(AnimatorTest, EventsOfAClipThatDoesNotLoopFireOnceAndPassTheirArgument) {
  WriteController("Once", R"({"layers": [{"states": [{"name": "Bump",
      "clip": {"length": 0.5, "events": [
        {"time": 0, "function": "Say", "string": "start"},
        {"normalizedTime": 0.5, "function": "Hit", "int": 7},
        {"normalizedTime": 1, "function": "OnEvent"}]}}]}]})");
  Animator* a = MakeAnimator("Once");
  // Four times the clip's length: an event that fired again after the end would show up in the
  // list.
  Run(2.0);
  // The three events sit at the start, the middle and the very end, so both ends of the clip must
  // count as passed. The list also fixes their order and the text made from the function name and
  // its argument.
  EXPECT_EQ(Target(a)->received, (std::vector<std::string>{"Say start", "Hit 7", "OnEvent"}));

  // Playing it again from its start fires them again.
  a->Play("Bump", 0, 0);
  Run(1.0);
  EXPECT_EQ(Target(a)->received.size(), 6u);
}

TEST_F(AnimatorTest, AnEventWithoutAReceiverWarnsOnce) {
  WriteController("Lost", R"({"layers": [{"states": [{"name": "S", "loop": true,
      "clip": {"length": 0.1, "events": [{"normalizedTime": 0.5, "function": "Nobody"}]}}]}]})");
  // Stands before the animator is made, so that a warning given while binding is counted as well.
  LogCapture log;
  MakeAnimator("Lost");
  // The 0.1 s loop passes the event about ten times in this second, yet a single warning may come
  // of it.
  Run(1.0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "animation event \"Nobody\""), 1);
}

TEST_F(AnimatorTest, ACrossFadeBlendsThePositionsOfBothClips) {
  WriteController("Fade", R"({"layers": [{"states": [
      {"name": "Left", "loop": true,
       "clip": {"length": 1, "curves": [{"path": "Child", "property": "position", "keys": [[0, 0, 1, 0]]}]}},
      {"name": "Right", "loop": true, "behaviours": ["RecordingBehaviour"],
       "clip": {"length": 1, "curves": [{"path": "Child", "property": "position", "keys": [[0, 10, 1, 0]]},
                                        {"path": "Child", "property": "rotation", "keys": [[0, 0, 90, 0]]}]}}
  ]}]})");
  Animator* a = MakeAnimator("Fade");
  Transform* child = a->transform()->Find("Child");
  // The first frame poses the child from "Left" alone, which gives the blend a known start at x =
  // 0.
  env.Step(1);
  EXPECT_FLOAT_EQ(child->localPosition().x, 0.0f);

  // The duration here is in seconds, while CrossFade further down takes a share of the current
  // state's length.
  a->CrossFadeInFixedTime("Right", 1.0f);
  env.Step(1);  // the fade starts with this frame
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_EQ(std::string(a->GetNextAnimatorStateInfo(0).name), "Right");
  // One frame of a 1 s fade gives "Right" a weight of 1/60, so x = 0 + 10 / 60, about 0.167.
  EXPECT_NEAR(child->localPosition().x, 10.0f / 60, 0.01f);
  // Together with the frame above this makes 30 frames, or 0.5 s of the fade.
  env.Step(29);
  // Half way: x between 0 and 10, the rotation (animated only by "Right") half of 90 degrees.
  EXPECT_NEAR(child->localPosition().x, 5.0f, 0.01f);
  // Both clips hold y at 1, so the weights have to add up to 1 to leave it there.
  EXPECT_FLOAT_EQ(child->localPosition().y, 1.0f);
  EXPECT_NEAR(glm::degrees(glm::angle(child->localRotation())), 45.0f, 0.5f);
  // The source stays the current state for the whole fade; the destination is reported as the next
  // state until the fade ends.
  EXPECT_EQ(StateName(a), "Left");

  // 0.5 s + 0.6 s is past the end of the 1 s fade.
  Run(0.6);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_EQ(StateName(a), "Right");
  EXPECT_FLOAT_EQ(child->localPosition().x, 10.0f);
  // Only "Right" carries the recording behaviour, so leaving "Left" adds no entry here.
  EXPECT_EQ(Hooks(), (std::vector<std::string>{"Right.Enter"}));

  // Fading toward the state that plays does nothing; a normalized fade lasts a share of
  // the current state's length.
  a->CrossFade("Right", 0.5f);
  env.Step(1);
  EXPECT_FALSE(a->IsInTransition(0));
  // Half of the 1 s state "Right" is a fade of 0.5 s: after 0.25 s it is still under way, and
  // after 0.55 s it is over.
  a->CrossFade("Left", 0.5f);
  Run(0.25);
  EXPECT_TRUE(a->IsInTransition(0));
  Run(0.3);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_EQ(StateName(a), "Left");
  EXPECT_FLOAT_EQ(child->localPosition().x, 0.0f);
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesAGameTimeAnimatorButNotAnUnscaledOne) {
  WriteController("Loop", R"({"layers": [{"states": [{"name": "Spin", "loop": true,
      "clip": {"curves": [{"path": "Child", "property": "position", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}]}}]}]})");
  // Both animators run the same controller on objects of their own and differ only in the clock
  // they follow.
  Animator* game = MakeAnimator("Loop", {"Child"}, "Game");
  Animator* menu = MakeAnimator("Loop", {"Child"}, "Menu");
  menu->updateMode = AnimatorUpdateMode::UnscaledTime;
  Run(0.25);
  // Taken after both have run, so the later checks measure only the time added since.
  const float gameBefore = game->GetCurrentAnimatorStateInfo(0).normalizedTime;
  const float menuBefore = menu->GetCurrentAnimatorStateInfo(0).normalizedTime;
  const float xBefore = game->transform()->Find("Child")->localPosition().x;

  Time::SetTimeScale(0);
  Run(0.5);
  EXPECT_EQ(game->GetCurrentAnimatorStateInfo(0).normalizedTime, gameBefore);
  EXPECT_EQ(game->transform()->Find("Child")->localPosition().x, xBefore);
  // The clip's last key is at 1 s, so its length is 1 s and half a real second adds 0.5 to the
  // normalized time.
  EXPECT_NEAR(menu->GetCurrentAnimatorStateInfo(0).normalizedTime, menuBefore + 0.5f, 1e-4f);

  Time::SetTimeScale(2);
  // 0.25 s of real time is 0.5 s of game time at scale 2. The unscaled animator gains just 0.25,
  // for 0.5 + 0.25 = 0.75 in all.
  Run(0.25);
  EXPECT_NEAR(game->GetCurrentAnimatorStateInfo(0).normalizedTime, gameBefore + 0.5f, 1e-4f);
  EXPECT_NEAR(menu->GetCurrentAnimatorStateInfo(0).normalizedTime, menuBefore + 0.75f, 1e-4f);
}

TEST_F(AnimatorTest, PlaySwitchesAtTheGivenTimeAndAnUnknownStateChangesNothing) {
  WriteController("Walker", kWalker);
  Animator* a = MakeAnimator("Walker");
  env.Step(1);
  a->Play("Walk", 0, 0.5f);
  env.Step(1);
  EXPECT_EQ(StateName(a), "Walk");
  // Play starts at 0.5 and the same frame already advances the clip: 1/60 s of 0.5 s is 0.033,
  // which gives 0.533.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f + (1 / 60.0f) / 0.5f, 1e-5f);
  // The clip moves x from 0 to 1 over its whole length in a straight line, so x equals the
  // normalized time.
  EXPECT_NEAR(a->transform()->Find("Child")->localPosition().x, a->GetCurrentAnimatorStateInfo(0).normalizedTime,
              1e-5f);

  LogCapture log;
  a->Play("Run");
  // The controller has a single layer, so the call fails on the layer although the state name is a
  // known one.
  a->Play("Walk", 3);
  env.Step(1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "no state \"Run\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "no layer 3"), 1);
  EXPECT_EQ(StateName(a), "Walk");

  // Without a time, playing the state that runs keeps its time.
  const float before = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
  a->Play("Walk");
  env.Step(1);
  EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
}

TEST_F(AnimatorTest, ParametersOfTheWrongKindOrNameWarnAndChangeNothing) {
  WriteController("Walker", kWalker);
  Animator* a = MakeAnimator("Walker");
  LogCapture log;
  // "Walk" is a trigger, so this is refused. Had it set the flag, the animator would leave Idle in
  // the frames at the end of the test.
  a->SetBool("Walk", true);
  a->SetFloat("Missing", 2);
  // "Speed" is a float with default 1. Reading it as an integer gives 0 and a warning, not the
  // converted value.
  EXPECT_EQ(a->GetInteger("Speed"), 0);
  // One warning for each of the three wrong calls above, the read included.
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);
  EXPECT_TRUE(log.Contains("parameter \"Walk\" is a trigger"));
  EXPECT_TRUE(log.Contains("no parameter \"Missing\""));
  a->SetFloat("Speed", 3.5f);
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 3.5f);
  env.Step(2);
  EXPECT_EQ(StateName(a), "Idle");
}

TEST_F(AnimatorTest, ExitTimesAndConditionsOfEveryKind) {
  // A looping state offers an exit time below 1 once per pass; numeric conditions compare.
  WriteController("Cond", R"({
    "parameters": [{"name": "Go", "type": "bool"}, {"name": "Level", "type": "int"}, {"name": "Speed", "type": "float"}],
    "layers": [{"states": [
      {"name": "Loop", "loop": true, "clip": {"length": 1},
       "transitions": [{"to": "Fast", "exitTime": 0.5, "conditions": [{"parameter": "Go", "mode": "If"}]}]},
      {"name": "Fast", "transitions": [{"to": "Three", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 2}, {"parameter": "Level", "mode": "Equals", "threshold": 3}]}]},
      {"name": "Three", "transitions": [{"to": "Loop", "conditions": [{"parameter": "Level", "mode": "Less", "threshold": 0}]}]}
    ]}]})");
  Animator* a = MakeAnimator("Cond");
  // The exit points of the 1 s loop lie at 0.5 s, 1.5 s and so on. The first goes by unused
  // because its condition does not hold.
  Run(0.7);  // past the first exit point with "Go" false
  a->SetBool("Go", true);
  Run(0.5);  // at 1.2 s: the next exit point (1.5 s) has not come yet
  EXPECT_EQ(StateName(a), "Loop");
  // 0.7 + 0.5 + 0.35 = 1.55 s, just past the second exit point, where "Go" is now true.
  Run(0.35);
  EXPECT_EQ(StateName(a), "Fast");

  a->SetFloat("Speed", 3);
  // All conditions of a transition must hold together: Speed 3 is above 2, but Level 2 is not
  // equal to 3, so "Fast" stays.
  a->SetInteger("Level", 2);
  env.Step(2);
  EXPECT_EQ(StateName(a), "Fast");
  a->SetInteger("Level", 3);
  env.Step(1);
  EXPECT_EQ(StateName(a), "Three");
  // "Less" with threshold 0 needs a value below zero.
  a->SetInteger("Level", -1);
  env.Step(1);
  EXPECT_EQ(StateName(a), "Loop");
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveWhicheverStatePlays) {
  WriteController("Any", R"({
    "parameters": [{"name": "Falling", "type": "trigger"}, {"name": "Hurt", "type": "bool"}],
    "layers": [{"states": [{"name": "Walk"}, {"name": "Fall"}, {"name": "Ouch"}],
      "anyState": [
        {"to": "Fall", "conditions": [{"parameter": "Falling", "mode": "If"}]},
        {"to": "Ouch", "conditions": [{"parameter": "Hurt", "mode": "If"}]}]}]})");
  Animator* a = MakeAnimator("Any");
  // No entry is named, so the layer starts in "Walk", the first in the list, and leaves it
  // although "Walk" has no transitions of its own.
  a->SetTrigger("Falling");
  env.Step(1);
  EXPECT_EQ(StateName(a), "Fall");
  // The state to leave is now "Fall", which the same list of transitions serves.
  a->SetBool("Hurt", true);
  env.Step(1);
  EXPECT_EQ(StateName(a), "Ouch");
  // The bool still holds, but the transition does not restart the state it leads to.
  const float t = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
  env.Step(5);
  // Taking the transition again in each frame would set the time back to its start, so it has to
  // have grown.
  EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
}

TEST_F(AnimatorTest, HigherLayersOverrideByTheirWeightAndEachKeepsItsOwnState) {
  WriteController("Layers", R"({
    "parameters": [{"name": "Wave", "type": "trigger"}],
    "layers": [
      {"name": "Base", "states": [{"name": "Stand", "loop": true,
        "clip": {"curves": [{"path": "Arm", "property": "position", "keys": [[0, 2, 0, 0]]}]}}]},
      {"name": "Upper", "weight": 0.5, "states": [
        {"name": "Rest", "transitions": [{"to": "Wave", "conditions": [{"parameter": "Wave", "mode": "If"}]}]},
        {"name": "Wave", "loop": true, "clip": {"curves": [{"path": "Arm", "property": "position", "keys": [[0, 6, 0, 0]]}]}}]},
      {"name": "Face", "weight": 1, "states": [{"name": "Smile", "loop": true,
        "clip": {"curves": [{"path": "Head", "component": "AnimTarget", "field": "count", "keys": [[0, 3]]}]}}]}
    ]})");
  Animator* a = MakeAnimator("Layers", {"Arm", "Head"});
  Transform* arm = a->transform()->Find("Arm");
  env.Step(1);
  // "Rest" has no clip, so the upper layer leaves the arm to the base layer even though its weight
  // is 0.5.
  EXPECT_FLOAT_EQ(arm->localPosition().x, 2.0f) << "the upper layer's state animates nothing yet";
  a->SetTrigger("Wave");
  env.Step(2);
  EXPECT_EQ(StateName(a, 0), "Stand");
  EXPECT_EQ(StateName(a, 1), "Wave");
  EXPECT_EQ(StateName(a, 2), "Smile");
  // The base gives 2 and the upper layer 6 at weight 0.5: 2 + (6 - 2) * 0.5 = 4.
  EXPECT_FLOAT_EQ(arm->localPosition().x, 4.0f);
  // The third layer drives a different object, so its value arrives whatever the arm does.
  EXPECT_EQ(Target(a, "Head")->count, 3);
  // At full weight the upper layer replaces the base value of 2 with its own 6.
  a->SetLayerWeight(1, 1);
  env.Step(1);
  EXPECT_FLOAT_EQ(arm->localPosition().x, 6.0f);
  EXPECT_EQ(a->layerCount(), 3);
  EXPECT_EQ(a->GetLayerIndex("Face"), 2);
  EXPECT_EQ(a->GetLayerName(1), "Upper");
  // A state also answers to its name with the layer's name in front.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(1).IsName("Upper.Wave"));
}

TEST_F(AnimatorTest, ClipsDriveReflectedFieldsOfComponents) {
  WriteController("Fields", R"({"layers": [{"states": [{"name": "Fade",
      "clip": {"curves": [
        {"path": "Child", "component": "AnimTarget", "field": "alpha", "keys": [[0, 0], [1, 1]]},
        {"path": "Child", "component": "AnimTarget", "field": "color", "element": 3, "keys": [[0, 1], [1, 0]]},
        {"path": "Child", "component": "AnimTarget", "field": "offset", "keys": [[0, 0, 0, 0], [1, 2, 4, 6]]},
        {"path": "Child", "component": "AnimTarget", "field": "flag", "interpolation": "step", "keys": [[0, 0], [0.5, 1]]},
        {"path": "Child", "component": "AnimTarget", "field": "count", "keys": [[0, 0], [1, 10]]},
        {"path": "Child/Icon", "property": "active", "keys": [[0, 1], [0.5, 0]]},
        {"path": "Child", "property": "scale", "keys": [[0, 1, 1, 1], [1, 3, 3, 3]]}
      ]}}]}]})");
  // The single path yields both "Child" and "Icon" below it, since the test goes on to use either.
  Animator* a = MakeAnimator("Fields", {"Child/Icon"});
  AnimTarget* t = Target(a, "Child");
  // Gives the colour channels values of their own. A curve on element 3 that wrote the whole
  // colour would destroy them.
  t->color = Color(0.2f, 0.4f, 0.6f, 1);
  Run(0.25);
  // The tolerance covers one frame: 1/60 s moves alpha by 0.017, and the y of the offset, which
  // rises by 4 per second, by 0.067.
  EXPECT_NEAR(t->alpha, 0.25f, 0.02f);
  EXPECT_NEAR(t->color.a, 0.75f, 0.02f);
  EXPECT_FLOAT_EQ(t->color.r, 0.2f) << "only the alpha element is animated";
  EXPECT_NEAR(t->offset.y, 1.0f, 0.07f);
  // Step interpolation holds the value of the last key passed, so the flag stays false until 0.5
  // s.
  EXPECT_FALSE(t->flag);
  // An integer field takes the rounded curve value. At 0.25 s that is about 2.5, right on the edge
  // between 2 and 3, so the expectation uses the animator's actual time.
  EXPECT_EQ(t->count, static_cast<int>(std::lround(a->GetCurrentAnimatorStateInfo(0).normalizedTime * 10)));
  EXPECT_TRUE(a->transform()->Find("Child/Icon")->widget()->activeSelf());
  // 0.75 s in all, past the keys at 0.5 s that switch the flag on and the icon off.
  Run(0.5);
  EXPECT_TRUE(t->flag);
  EXPECT_FALSE(a->transform()->Find("Child/Icon")->widget()->activeSelf());
  // 1.25 s in all, beyond the last keys at 1 s. The values stay on those keys, hence the exact
  // comparisons.
  Run(0.5);
  EXPECT_FLOAT_EQ(t->alpha, 1.0f);
  EXPECT_EQ(t->count, 10);
  EXPECT_EQ(t->offset, Vector3(2, 4, 6));
  EXPECT_EQ(a->transform()->Find("Child")->localScale(), Vector3(3, 3, 3));
}

TEST_F(AnimatorTest, DeactivatingTheObjectStartsItOverUnlessItKeepsItsState) {
  WriteController("Menu", kMenu);
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep" : "reset");
    Animator* a = MakeAnimator("Menu");
    a->keepAnimatorStateOnDisable = keep;
    a->SetBool("IsOpen", true);
    Run(0.2);
    ASSERT_EQ(StateName(a), "Open");
    a->widget()->SetActive(false);
    // Without the flag the state is dropped at the moment of deactivation, not when the object
    // comes back.
    EXPECT_EQ(a->isInitialized(), keep);
    a->widget()->SetActive(true);
    EXPECT_TRUE(a->isInitialized());
    // Checked before any frame runs: activating alone has to leave the animator in its right
    // state, with the bool back at its default if it started over.
    EXPECT_EQ(StateName(a), keep ? "Open" : "Closed");
    EXPECT_EQ(a->GetBool("IsOpen"), keep);
    // Clears the object away and lets a frame pass before the next round makes its own.
    Destroy(a->widget());
    env.Step(1);
  }
}

TEST_F(AnimatorTest, AClipPathMissingFromTheTreeWarnsOnceAtBindAndARebindPicksUpTheNewTree) {
  WriteController("Walker", kWalker);
  LogCapture log;
  Animator* a = MakeAnimator("Walker", {});
  // The warning is there before any frame has run, so it comes from binding the clip's paths.
  EXPECT_EQ(log.Count(LogLevel::Warning, "no object at path \"Child\""), 1);
  a->SetTrigger("Walk");
  Run(0.3);  // the curve is skipped, the state machine runs on
  EXPECT_EQ(StateName(a), "Walk");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);

  Widget* child = Widget::Create("Child");
  child->transform().SetParent(a->transform(), false);
  // Paths are resolved when the animator binds, so the child added above stays unknown to the clip
  // until this call.
  a->Rebind();
  // The total still stands at the one early warning: this bind finds the path.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(StateName(a), "Idle") << "a rebind starts over";
  a->SetTrigger("Walk");
  Run(0.25);
  // A quarter second is about half of the walk, which puts x near 0.5; the limit of 0.3 leaves
  // room for the entering frame.
  EXPECT_GT(child->transform().localPosition().x, 0.3f);
}

TEST_F(AnimatorTest, ADisabledAnimatorIsLeftOutOfTheEngineStep) {
  WriteController("Walker", kWalker);
  auto* system = engine().GetSystem<AnimatorSystem>();
  ASSERT_NE(system, nullptr);
  Animator* a = MakeAnimator("Walker");
  MakeAnimator("Walker", {"Child"}, "Other");
  EXPECT_EQ(system->animatorCount(), 2u);
  a->SetEnabled(false);
  EXPECT_EQ(system->animatorCount(), 1u);
  // This animator already left the count when it was disabled. Destroying it must not take it off
  // a second time, so the other one keeps the count at 1.
  Destroy(a->widget());
  env.Step(1);
  EXPECT_EQ(system->animatorCount(), 1u);
}

TEST_F(AnimatorTest, ASceneSetsTheControllerByNameAndABrokenOneFailsTheLoad) {
  WriteController("Walker", kWalker);
  env.LoadSceneText("Anim", R"({"objects": [{"name": "Critter", "children": [{"name": "Child"}],
      "components": [{"type": "Animator", "runtimeAnimatorController": "Walker", "updateMode": "UnscaledTime", "speed": 2}]}]})");
  Animator* a = Widget::Find("Critter")->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  // Loading the scene binds the controller, with no frame needed in between.
  EXPECT_TRUE(a->isInitialized());
  EXPECT_EQ(a->updateMode, AnimatorUpdateMode::UnscaledTime);
  a->SetTrigger("Walk");
  // Spends the entering frame, which leaves the walk at time 0, so that the next call measures
  // playing time only.
  env.Step(1);
  // 0.125 s is 7.5 frames, and at speed 2 each adds 0.067 of the walk. Seven give 0.467 and eight
  // 0.533, both within the tolerance.
  Run(0.125);  // at speed 2 a quarter second is half the walk
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.05f);

  WriteController("Broken",
                  R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]}]})");
  env.WriteContent("scenes/Bad.json", R"({"objects": [{"name": "X",
      "components": [{"type": "Animator", "runtimeAnimatorController": "Broken"}]}]})");
  std::string error = engine().scenes().LoadSceneNow("Bad");
  // The message has to lead from the entry in the scene to the entry in the controller file, so
  // both places are looked for.
  EXPECT_NE(error.find("/objects/0/components/0/runtimeAnimatorController"), std::string::npos) << error;
  EXPECT_NE(error.find("animators/Broken.json: /layers/0/states/0/transitions/0/to: unknown state \"B\""),
            std::string::npos)
      << error;
}

TEST_F(AnimatorTest, ACopiedObjectRunsItsOwnStateMachine) {
  WriteController("Walker", kWalker);
  Animator* a = MakeAnimator("Walker");
  // Copied before any trigger is set, so both start out in Idle.
  Widget* copy = Instantiate(a->widget());
  Animator* b = copy->GetComponent<Animator>();
  ASSERT_NE(b, nullptr);
  a->SetTrigger("Walk");
  Run(0.25);
  EXPECT_EQ(StateName(a), "Walk");
  EXPECT_EQ(StateName(b), "Idle");
  // The clip of the original must move its own child only. A binding shared with the copy would
  // show up here.
  EXPECT_EQ(copy->transform().Find("Child")->localPosition().x, 0.0f);
  EXPECT_GT(a->transform()->Find("Child")->localPosition().x, 0.3f);
}

TEST_F(AnimatorTest, ABehaviourMayReplaceTheControllerFromItsOwnHook) {
  WriteController("Walker", kWalker);
  WriteController("Swap", R"({"layers": [{"states": [{"name": "First", "behaviours": ["SwapBehaviour"]}]}]})");
  // Has to be in place before the animator runs, because entering "First" reads it.
  SwapBehaviour::next = Controller("Walker");
  Animator* a = MakeAnimator("Swap");
  env.Step(2);
  // The static would otherwise hold the controller beyond this test.
  SwapBehaviour::next.reset();
  EXPECT_EQ(a->runtimeAnimatorController->name, "Walker");
  EXPECT_EQ(StateName(a), "Idle");
  // Shows that the machine put in place during the hook really runs and did not merely take over
  // the name.
  a->SetTrigger("Walk");
  env.Step(1);
  EXPECT_EQ(StateName(a), "Walk");
}
