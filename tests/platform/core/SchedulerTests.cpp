#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

class Ticker : public Component {
 public:
  std::vector<float> ticks;  // game time of each call
  int pings = 0;
  void Tick() { ticks.push_back(Time::time()); }
  void Ping() { ++pings; }
  void Add(int n) { pings += n; }
};

REGISTER_COMPONENT(Ticker) {
  t.Operation("Tick", &Ticker::Tick);
  t.Operation("Ping", &Ticker::Ping);
  t.Operation("Add", &Ticker::Add);
}

class SchedulerTest : public EngineTest {
 protected:
  Ticker* ticker = Widget::Create("t")->AddComponent<Ticker>();
};

}  // namespace

TEST_F(SchedulerTest, RepeatingCallsFollowGameTimeAtEveryTimeScale) {
  struct Case {
    float timeScale;
    double realSeconds;
    size_t expectedCalls;
  };
  // Every 0.5 s of game time, the first after 0.5 s: 2 s of real time gives 4 calls at scale
  // 1, 8 at scale 2 and none at scale 0.
  for (const Case& c : {Case{1, 2.0, 4}, Case{2, 2.0, 8}, Case{0, 2.0, 0}}) {
    SCOPED_TRACE(c.timeScale);
    ticker->CancelInvoke();
    ticker->ticks.clear();
    Time::SetTimeScale(c.timeScale);
    double start = engine().clock().time;
    ticker->InvokeRepeating("Tick", 0.5f, 0.5f);
    engine().RunSeconds(c.realSeconds + 0.001);
    EXPECT_EQ(ticker->ticks.size(), c.expectedCalls);
    for (size_t i = 0; i < ticker->ticks.size(); ++i)
      EXPECT_NEAR(ticker->ticks[i] - start, 0.5 * (i + 1), 1.0 / 60.0 * c.timeScale + 1e-4);
  }
}

TEST_F(SchedulerTest, ADelayedCallWaitsWhilePausedAndRunsOnceTimeGoesOn) {
  Time::SetTimeScale(0);
  ticker->Invoke("Ping", 1.0f);
  engine().RunSeconds(3);
  EXPECT_EQ(ticker->pings, 0);
  EXPECT_TRUE(ticker->IsInvoking("Ping"));
  Time::SetTimeScale(1);
  engine().RunSeconds(1.05);
  EXPECT_EQ(ticker->pings, 1);
  EXPECT_FALSE(ticker->IsInvoking("Ping"));
}

TEST_F(SchedulerTest, CancelStopsOneCallOrAll) {
  ticker->Invoke("Ping", 0.1f);
  ticker->InvokeRepeating("Tick", 0.1f, 0.1f);
  ticker->CancelInvoke("Ping");
  EXPECT_FALSE(ticker->IsInvoking("Ping"));
  EXPECT_TRUE(ticker->IsInvoking("Tick"));
  engine().RunSeconds(0.35);
  EXPECT_EQ(ticker->pings, 0);
  EXPECT_EQ(ticker->ticks.size(), 3u);
  ticker->CancelInvoke();
  EXPECT_FALSE(ticker->IsInvoking());
  engine().RunSeconds(0.5);
  EXPECT_EQ(ticker->ticks.size(), 3u);
}

TEST_F(SchedulerTest, ALongFrameCatchesUpEveryMissedPeriod) {
  ticker->InvokeRepeating("Tick", 0.1f, 0.1f);
  engine().RunFrame(0.3 + 1e-6);  // one frame of 0.3 s (below the 1/3 s cap)
  EXPECT_EQ(ticker->ticks.size(), 3u);
}

TEST_F(SchedulerTest, CallsOnADestroyedComponentAreDropped) {
  ticker->Invoke("Ping", 0.1f);
  Destroy(ticker->widget());
  engine().RunSeconds(0.5);  // must not touch the freed component
  SUCCEED();
}

TEST_F(SchedulerTest, UnknownOperationsWarnAndMessagesSkipComponentsWithout) {
  LogCapture log;
  ticker->Invoke("Nothing", 0);
  engine().RunFrame(1.0 / 60);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Nothing"), 1);

  // A message reaches only components that have the operation, with its argument.
  Widget* w = ticker->widget();
  w->AddComponent<Component>();
  EXPECT_EQ(w->SendMessage("Add", {5}), 1);
  EXPECT_EQ(ticker->pings, 5);
  EXPECT_EQ(w->SendMessage("Missing"), 0);
}

// ---------------------------------------------------------------------------------------
// The scene clock: a scene plays the same whenever it is loaded.

namespace {

/// Writes down, by the scene's own frame, when its delayed calls, timed waits and physics
/// steps come, the time since the scene was loaded, and the first random number it draws.
class ClockProbe : public Component {
 public:
  std::vector<std::string> log;
  std::uint64_t firstFrame = 0;
  std::uint64_t Frame() const { return Time::frameCount() - firstFrame; }
  void Awake() override {
    firstFrame = Time::frameCount();
    log.push_back(Format("random {}", Random::Range(0, 1000000)));
    InvokeRepeating("Tick", 0.25f, 0.25f);
    Invoke("Once", 0.5f);
    StartRoutine(Waits());
  }
  void Tick() { log.push_back(Format("tick {}", Frame())); }
  void Once() { log.push_back(Format("once {}", Frame())); }
  void FixedUpdate() override { log.push_back(Format("step {}", Frame())); }
  void Update() override { log.push_back(Format("update {} {}", Frame(), Time::timeSinceLevelLoad())); }
  Routine Waits() {
    for (;;) {
      co_await WaitForSeconds(0.1f);
      log.push_back(Format("wait {}", Frame()));
    }
  }
};
REGISTER_COMPONENT(ClockProbe) {
  t.Operation("Tick", &ClockProbe::Tick);
  t.Operation("Once", &ClockProbe::Once);
}

/// What the probe saw in the first two seconds of its scene, loaded after `framesBefore`
/// frames of another scene (0: the scene the run starts with).
std::vector<std::string> ProbeLog(int framesBefore) {
  TestEngine env;
  env.WriteContent("scenes/Probe.json", R"({"objects": [{"name": "Probe", "components": [{"type": "ClockProbe"}]}]})");
  if (framesBefore == 0) {
    env.LoadScene("Probe");
  } else {
    env.LoadSceneText("Before", R"({"objects": []})");
    for (int i = 0; i < framesBefore; ++i) Random::value();  // as a menu's decorations would
    env.Step(framesBefore - 1);
    env.engine().scenes().LoadScene("Probe");  // at the end of the next frame
    env.Step(1);
  }
  env.Step(120);
  auto* probe = FindObjectOfType<ClockProbe>();
  return probe ? probe->log : std::vector<std::string>{"no probe"};
}

}  // namespace

TEST(SceneClockTest, ASceneLoadedAfterAnyNumberOfFramesTimesEverythingAsWhenLoadedFirst) {
  if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
  const std::vector<std::string> first = ProbeLog(0);
  ASSERT_GT(first.size(), 120u);
  for (int framesBefore : {1, 7, 300, 1001}) {
    SCOPED_TRACE(::testing::Message() << "loaded after " << framesBefore << " frames");
    EXPECT_EQ(ProbeLog(framesBefore), first);
  }
}

namespace {
class Waiter : public Component {
 public:
  int woke = 0;
  Routine Wait(float seconds) {
    co_await WaitForSeconds(seconds);
    ++woke;
  }
};
REGISTER_COMPONENT(Waiter) {}
}  // namespace

TEST_F(SchedulerTest, CallsAndWaitsOfAnObjectKeptAcrossALoadKeepTheTimeTheyHadLeft) {
  Widget* kept = Widget::Create("kept");
  DontDestroyOnLoad(kept);
  auto* t = kept->AddComponent<Ticker>();
  auto* w = kept->AddComponent<Waiter>();
  t->Invoke("Ping", 1.01f);
  w->StartRoutine(w->Wait(1.01f));
  env.Step(30);
  env.LoadSceneText("Next", R"({"objects": []})");  // half a second in: 0.51 s are left
  env.Step(30);
  EXPECT_EQ(t->pings, 0);
  EXPECT_EQ(w->woke, 0);
  env.Step(1);
  EXPECT_EQ(t->pings, 1);
  EXPECT_EQ(w->woke, 1);
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 31.0 / 60, 1e-6);
}
