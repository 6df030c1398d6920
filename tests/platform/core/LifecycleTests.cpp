/*
 * Steps an engine frame by frame and checks which lifecycle hooks run and in what order.
 * Components append their calls to the shared gCalls, and a test sets up its objects, drops the
 * set-up calls with Take, runs frames and compares what the next Take returns. Since Take also
 * empties the list, a comparison covers just the calls since the last one, and a forgotten Take
 * shows up as extra calls at the front. Tests of lookups, lifetime and scene loading read flags
 * and Refs instead.
 */
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Lives outside the components so that a call made while one is being destroyed, such as
// OnDestroy, can still be read once the component is gone.
std::vector<std::string> gCalls;

/// Records every lifecycle call as "<name>.<hook>".
class Recorder : public Component {
 public:
  // Stands in for the name until the caller sets one. On an active object AddComponent runs Awake
  // and OnEnable before it returns, so those two calls are recorded as "r.Awake" and "r.OnEnable"
  // whatever label follows.
  std::string label = "r";
  void Awake() override { gCalls.push_back(label + ".Awake"); }
  void OnEnable() override { gCalls.push_back(label + ".OnEnable"); }
  void Start() override { gCalls.push_back(label + ".Start"); }
  void FixedUpdate() override { gCalls.push_back(label + ".FixedUpdate"); }
  void Update() override { gCalls.push_back(label + ".Update"); }
  void LateUpdate() override { gCalls.push_back(label + ".LateUpdate"); }
  void OnDisable() override { gCalls.push_back(label + ".OnDisable"); }
  void OnDestroy() override { gCalls.push_back(label + ".OnDestroy"); }
};

// Lets scene text set the label. A scene load fills it in before Awake, which is why the tree test
// sees "child.Awake" and not "r.Awake".
REGISTER_COMPONENT(Recorder) { t.Field("label", &Recorder::label); }

/// Looks its partner up in Awake: the whole tree exists by then.
class PartnerFinder : public Component {
 public:
  bool foundInAwake = false;
  void Awake() override { foundInAwake = widget()->transform().Find("Child") != nullptr; }
};
REGISTER_COMPONENT(PartnerFinder) {}

/// Looks an object of another root up by name in Awake.
class GlobalFinder : public Component {
 public:
  bool foundInAwake = false;
  void Awake() override { foundInAwake = Widget::Find("Global") != nullptr; }
};
REGISTER_COMPONENT(GlobalFinder) {}

// Returns the calls recorded so far and starts a new list, so two calls in a row give the record
// and then an empty list.
std::vector<std::string> Take() {
  auto out = gCalls;
  gCalls.clear();
  return out;
}

class LifecycleTest : public EngineTest {
 protected:
  void SetUp() override { gCalls.clear(); }
  // Sets the parent before adding the component, so the component wakes at its final place in the
  // tree. The label comes last, so waking is recorded under "r"; tests that compare whole lists
  // have to Take it away or expect it.
  Recorder* Make(const std::string& label, Widget* parent = nullptr) {
    Widget* w = Widget::Create(label);
    if (parent) w->transform().SetParent(&parent->transform());
    auto* r = w->AddComponent<Recorder>();
    r->label = label;
    return r;
  }
};

using Calls = std::vector<std::string>;

// `act` gets an object that has already started and whose earlier calls are dropped, so `expected`
// holds neither Awake nor Start. FixedUpdate is filtered out before the comparison and must not be
// listed.
struct LifecycleCase {
  const char* name;
  std::function<void(LifecycleTest&)> act;  // what happens to an object "a" made active
  Calls expected;                           // calls after `act`, over two frames
};

}  // namespace

TEST_F(LifecycleTest, AddingAComponentToAnActiveObjectWakesItAtOnce) {
  Widget* w = Widget::Create("a");
  w->AddComponent<Recorder>()->label = "a";
  // Awake and OnEnable ran inside AddComponent, before the label was set.
  EXPECT_EQ(Take(), (Calls{"r.Awake", "r.OnEnable"}));
}

TEST_F(LifecycleTest, CallsFollowTheFrameOrderInTheirFirstFrames) {
  // Before the first frame the object is awake; it starts in the next frame. With a frame
  // of 1/60 s and a step of 0.02 s the first frame has no physics step, the second has one.
  Widget* w = Widget::Create("a");
  w->AddComponent<Recorder>();
  Take();
  env.Step(1);
  EXPECT_EQ(Take(), (Calls{"r.Start", "r.Update", "r.LateUpdate"}));
  // Two frames of 1/60 s add up to about 0.033 s, which covers one step of 0.02 s and carries
  // about 0.013 s over. Start is missing here because it ran in the first frame.
  env.Step(1);
  EXPECT_EQ(Take(), (Calls{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, ActivationChangesFollowTheTable) {
  const std::vector<LifecycleCase> cases = {
      {"deactivate", [](LifecycleTest&) { Widget::Find("a")->SetActive(false); }, {"a.OnDisable"}},
      {"deactivate and reactivate",
       [](LifecycleTest&) {
         // Both changes take effect at once, so the two hooks come before the first frame's calls.
         // Neither Awake nor Start is repeated.
         Widget* a = Widget::Find("a");
         a->SetActive(false);
         a->SetActive(true);
       },
       {"a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}},
      {"disable the component",
       [](LifecycleTest&) { Widget::Find("a")->GetComponent<Recorder>()->SetEnabled(false); },
       {"a.OnDisable"}},
      // Destroy waits for the end of the frame: that frame's calls still happen.
      {"destroy",
       [](LifecycleTest&) { Destroy(Widget::Find("a")); },
       {"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}},
      {"destroy the component only",
       [](LifecycleTest&) { Destroy(Widget::Find("a")->GetComponent<Recorder>()); },
       {"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}},
      {"deactivate the parent",
       [](LifecycleTest& t) {
         Widget* p = Widget::Create("p");
         Widget::Find("a")->transform().SetParent(&p->transform());
         (void)t;
         // Drops whatever the change of parent may have recorded, leaving only the effect of
         // switching the parent off.
         Take();
         p->SetActive(false);
       },
       {"a.OnDisable"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a scene of its own, so that looking up "a" meets this case's object and not
    // one an earlier case left inactive.
    env.engine().scenes().CreateEmptyScene("T");
    Make("a");
    env.Step(2);  // started and running
    Take();
    c.act(*this);
    env.Step(2);
    // Physics steps depend on the accumulated time; leave them out here.
    Calls calls = Take();
    std::erase(calls, "a.FixedUpdate");
    EXPECT_EQ(calls, c.expected);
  }
}

// Awake is put off along with OnEnable while the object is inactive. That leaves time to set the
// label, so here even Awake is recorded under "a". No frame follows the activation, hence no
// Start.
TEST_F(LifecycleTest, AnObjectMadeInactiveWakesOnlyWhenActivated) {
  Widget* w = Widget::Create("a");
  w->SetActive(false);
  w->AddComponent<Recorder>()->label = "a";
  env.Step(2);
  EXPECT_TRUE(Take().empty());
  w->SetActive(true);
  EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringAFrameStartInTheNextOne) {
  class Spawner : public Component {
   public:
    bool made = false;
    void Update() override {
      // Without this guard a new object would appear in every frame and its calls would mix with
      // those of the first one.
      if (made) return;
      made = true;
      Widget* w = Widget::Create("late");
      w->AddComponent<Recorder>()->label = "late";
    }
  };
  Widget::Create("s")->AddComponent<Spawner>();
  env.Step(1);
  // The new object wakes inside AddComponent, under its default label, but gets neither Start nor
  // Update in the frame that created it.
  EXPECT_EQ(Take(), (Calls{"r.Awake", "r.OnEnable"}));
  env.Step(1);
  // Start comes before the physics step too, so a FixedUpdate can count on it having run.
  EXPECT_EQ(Take(), (Calls{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  Recorder* r = Make("a");
  Ref<Recorder> ref(r);
  env.Step(1);
  Take();
  Destroy(r->widget());
  EXPECT_TRUE(ref);  // still there until the frame ends
  EXPECT_EQ(Widget::Find("a"), r->widget());
  EXPECT_TRUE(r->widget()->IsDestroyScheduled());
  // The component is gone after this step and `r` must not be used any more; the checks below go
  // through the Ref, the name and the recorded calls.
  env.Step(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(Widget::Find("a"), nullptr);
  EXPECT_EQ(Take(), (Calls{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyWithADelayWaitsForGameTime) {
  Recorder* r = Make("a");
  Ref<Recorder> ref(r);
  Destroy(r->widget(), 0.5f);
  // 0.45 s is short of the 0.5 s delay and the next 0.1 s brings the total to 0.55 s. The margin
  // of 0.05 s on either side is about three frames, so rounding to whole frames does not matter.
  env.engine().RunSeconds(0.45);
  EXPECT_TRUE(ref);
  env.engine().RunSeconds(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenAndRefsGoNull) {
  Recorder* p = Make("p");
  Recorder* c = Make("c", p->widget());
  Ref<Widget> child(c->widget());
  Take();
  Destroy(p->widget());
  env.Step(1);
  EXPECT_FALSE(child);
  auto calls = Take();
  // Only the presence of the child's call is checked; the order between parent and child is left
  // open.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "c.OnDestroy"), calls.end());
  EXPECT_EQ(env.engine().scenes().activeScene()->objectCount(), 0u);
}

TEST_F(LifecycleTest, ASceneLoadBuildsTheTreeBeforeAwake) {
  env.LoadSceneText("Tree", R"({"objects": [
    {"name": "Root", "components": [{"type": "PartnerFinder"}],
     "children": [{"name": "Child", "components": [{"type": "Recorder", "label": "child"}]}]}
  ]})");
  // Loading has already run Awake, so the flag holds what the component saw at that moment.
  auto* finder = Widget::Find("Root")->GetComponent<PartnerFinder>();
  ASSERT_NE(finder, nullptr);
  EXPECT_TRUE(finder->foundInAwake);
  EXPECT_EQ(Take(), (Calls{"child.Awake", "child.OnEnable"}));
}

// "Global" stands after "Game" in the text on purpose: a loader that woke each root as soon as it
// was built would make this lookup fail.
TEST_F(LifecycleTest, ASceneLoadPlacesEveryRootBeforeTheFirstAwake) {
  env.LoadSceneText("Roots", R"({"objects": [
    {"name": "Game", "components": [{"type": "GlobalFinder"}]},
    {"name": "Global"}
  ]})");
  EXPECT_TRUE(Widget::Find("Game")->GetComponent<GlobalFinder>()->foundInAwake);
}

TEST_F(LifecycleTest, LoadingASceneDestroysTheOldOneButKeepsDontDestroyOnLoad) {
  Recorder* kept = Make("kept");
  DontDestroyOnLoad(kept->widget());
  Recorder* gone = Make("gone");
  // Refs are needed because the load destroys one of the two: `gone` may not be touched
  // afterwards, while `kept` stays valid.
  Ref<Recorder> keptRef(kept), goneRef(gone);
  env.LoadSceneText("Next", R"({"objects": []})");
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(goneRef);
  EXPECT_EQ(Widget::Find("kept"), kept->widget());
  EXPECT_EQ(env.engine().scenes().activeScene()->name(), "Next");
}

TEST_F(LifecycleTest, ExceptionsInAComponentAreLoggedAndTheFrameGoesOn) {
  class Thrower : public Component {
   public:
    void Update() override { throw std::runtime_error("boom"); }
  };
  // Created before "after", so it throws first; the later Update in the same frame shows that the
  // loop carried on past the exception.
  Widget::Create("t")->AddComponent<Thrower>();
  Make("after");
  LogCapture log;
  Take();
  env.Step(1);
  EXPECT_TRUE(log.Contains("boom"));
  auto calls = Take();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "after.Update"), calls.end());
}

TEST_F(LifecycleTest, ApplicationPauseAndQuitReachEveryComponent) {
  class PauseWatcher : public Component {
   public:
    std::vector<bool> pauses;
    bool quit = false;
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
    void OnApplicationQuit() override { quit = true; }
  };
  auto* w = Widget::Create("w")->AddComponent<PauseWatcher>();
  env.engine().SetApplicationPaused(true);
  env.engine().SetApplicationPaused(true);  // no change, no call
  env.engine().SetApplicationPaused(false);
  // Reaches the components at once, without another frame, and leaves them alive, so `w` can still
  // be read below.
  env.engine().Quit();
  EXPECT_EQ(w->pauses, (std::vector<bool>{true, false}));
  EXPECT_TRUE(w->quit);
  EXPECT_TRUE(env.engine().quitRequested());
}

namespace {

/// Has a Start but no per-frame call of its own.
class StartOnly : public Component {
 public:
  std::string label = "s";
  void Start() override { gCalls.push_back(label + ".Start"); }
};

/// Switches a component on in its first Update.
class Switcher : public Component {
 public:
  // Not owned, and null means there is nothing to switch on. Once the target is enabled, later
  // Updates leave it alone.
  Component* target = nullptr;
  void Update() override {
    gCalls.push_back("switcher.Update");
    if (target && !target->enabled()) target->SetEnabled(true);
  }
};

}  // namespace

TEST_F(LifecycleTest, AComponentWithoutAnUpdateStillStartsWhereItStandsInTheFrame) {
  // The switcher comes first, the switched component between it and "c": switched on
  // during Update, it starts at its own place in that Update, before "c" runs.
  auto* switcher = Widget::Create("first")->AddComponent<Switcher>();
  auto* late = Widget::Create("b")->AddComponent<StartOnly>();
  late->label = "b";
  // Switched off before any frame has run, so its Start is still owed when the switcher turns it
  // on.
  late->SetEnabled(false);
  switcher->target = late;
  Make("c");
  env.Step(1);
  // Nothing was taken before the frame, so the list opens with the waking of "c". "c.Start"
  // precedes the first Update because it was already due when the frame began, whereas "b.Start"
  // falls due in the middle of the Updates.
  EXPECT_EQ(Take(),
            (Calls{"r.Awake", "r.OnEnable", "c.Start", "switcher.Update", "b.Start", "c.Update", "c.LateUpdate"}));
  env.Step(2);
  Calls calls = Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "b.Start"), 0) << "it started once";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "c.Update"), 2);
}

// The order of creation is u0, q0, u1, q1, u2, q2. Removing q0 leaves a gap between two updating
// objects, and u3 then joins at the end; neither may reorder the others.
TEST_F(LifecycleTest, UpdatesKeepTheirOrderWhenComponentsLeaveAndJoin) {
  // Objects with and without per-frame calls, mixed; some leave, one joins.
  std::vector<Widget*> quiet;
  for (int i = 0; i < 3; ++i) {
    Make("u" + std::to_string(i));
    Widget* q = Widget::Create("q" + std::to_string(i));
    q->AddComponent<StartOnly>()->label = q->name;
    quiet.push_back(q);
  }
  env.Step(2);
  Take();
  Destroy(quiet[0]);
  env.Step(1);
  Make("u3");
  Take();
  env.Step(2);
  Calls calls = Take();
  // Two frames with four updating objects give eight entries, the same four names twice.
  Calls updates;
  for (const std::string& c : calls)
    if (c.ends_with(".Update")) updates.push_back(c);
  EXPECT_EQ(updates, (Calls{"u0.Update", "u1.Update", "u2.Update", "u3.Update", "u0.Update", "u1.Update", "u2.Update",
                            "u3.Update"}));
}

TEST_F(LifecycleTest, AComponentSwitchedOffForFramesRunsAgainOnceSwitchedOn) {
  enum class Switch { Component, Object, Parent };
  struct Case {
    const char* name;
    Switch how;
    // True when the component is switched off before any frame has run, so that it is awake but
    // has not had its Start.
    bool beforeItsStart;
  };
  const Case cases[] = {
      {"the component, started", Switch::Component, false}, {"the component, not yet started", Switch::Component, true},
      {"its object, started", Switch::Object, false},       {"its object, not yet started", Switch::Object, true},
      {"its parent, started", Switch::Parent, false},       {"its parent, not yet started", Switch::Parent, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.engine().scenes().CreateEmptyScene("T");
    Widget* parent = Widget::Create("p");
    Recorder* r = Make("a", parent);
    // Switches the same component off or on by one of three routes; the expected calls do not
    // depend on which.
    auto set = [&](bool on) {
      switch (c.how) {
        case Switch::Component:
          r->SetEnabled(on);
          break;
        case Switch::Object:
          r->widget()->SetActive(on);
          break;
        case Switch::Parent:
          parent->SetActive(on);
          break;
      }
    };
    if (!c.beforeItsStart) env.Step(2);
    set(false);
    env.Step(3);  // looked at and found off, frame after frame
    Take();
    set(true);
    env.Step(1);
    Calls calls = Take();
    // These hooks depend on accumulated time or on the route taken, so only Start and the calls of
    // each frame are compared.
    std::erase(calls, "a.FixedUpdate");
    std::erase(calls, "a.OnEnable");
    std::erase(calls, "a.Awake");
    // An owed Start outlasts the frames spent switched off and comes first in the next frame. A
    // component that had already started does not start again.
    if (c.beforeItsStart)
      EXPECT_EQ(calls, (Calls{"a.Start", "a.Update", "a.LateUpdate"}));
    else
      EXPECT_EQ(calls, (Calls{"a.Update", "a.LateUpdate"}));
  }
}
