// The animation step with 500 animators of 3 layers each: every layer plays a looping clip
// that moves a child, the base layer cross-fades between walking and running as a float
// parameter changes, has a state behaviour and an animation event per pass.
// Target: one step in at most 1 ms.

#include "bench/BenchSupport.h"
#include "platform/animation/AnimationFileReader.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"

#include <benchmark/benchmark.h>

namespace {

// Walk and Run lead to each other as Speed passes 1. The benchmark writes only 0 or 2, so the
// value never rests on the threshold itself. The curve paths Body, Body/Arm and Body/Head have to
// match the child widgets built below, and BenchBehaviour and Step the names registered below.
const char* kController = R"({
  "parameters": [{"name": "Speed", "type": "float", "default": 0}],
  "layers": [
    {"name": "Base", "states": [
      {"name": "Walk", "loop": true, "behaviours": ["BenchBehaviour"],
       "clip": {"curves": [
         {"path": "Body", "property": "position", "keys": [[0, 0, 0, 0], [0.5, 0, 0.1, 0], [1, 0, 0, 0]]},
         {"path": "Body", "property": "rotation", "keys": [[0, 0, -5, 0], [0.5, 0, 5, 0], [1, 0, -5, 0]]}],
        "events": [{"normalizedTime": 0.5, "function": "Step"}]},
       "transitions": [{"to": "Run", "duration": 0.2, "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 1}]}]},
      {"name": "Run", "loop": true, "speed": 1.5,
       "clip": {"curves": [
         {"path": "Body", "property": "position", "keys": [[0, 0, 0, 0], [0.25, 0, 0.2, 0], [0.5, 0, 0, 0]]},
         {"path": "Body", "property": "rotation", "keys": [[0, 0, -10, 0], [0.25, 0, 10, 0], [0.5, 0, -10, 0]]}]},
       "transitions": [{"to": "Walk", "duration": 0.2, "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 1}]}]}]},
    {"name": "Arms", "weight": 0.5, "states": [
      {"name": "Swing", "loop": true, "clip": {"curves": [
        {"path": "Body/Arm", "property": "rotation", "interpolation": "smooth", "keys": [[0, -30, 0, 0], [0.5, 30, 0, 0], [1, -30, 0, 0]]}]}}]},
    {"name": "Face", "states": [
      {"name": "Blink", "loop": true, "clip": {"curves": [
        {"path": "Body/Head", "property": "scale", "keys": [[0, 1, 1, 1], [1.8, 1, 1, 1], [1.9, 1, 0.1, 1], [2, 1, 1, 1]]}]}}]}
  ]})";

// Walk is the only state that lists this behaviour; Run has none.
class BenchBehaviour : public StateMachineBehaviour {
 public:
  void OnStateUpdate(Animator&, const AnimatorStateInfo& info, int) override {
    if (info.normalizedTime > 0.7f) ++seen;
  }
  int seen = 0;
};
REGISTER_STATE_BEHAVIOUR(BenchBehaviour);

// Sits on the same widget as the Animator. Walk's event at the middle of its clip names Step,
// which the registration below makes callable by that string.
class StepReceiver : public Component {
 public:
  void Step() { ++steps; }
  int steps = 0;
};
REGISTER_COMPONENT(StepReceiver) { t.Operation("Step", &StepReceiver::Step); }

void BM_AnimatorStep(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  EngineOptions options;
  // The controller comes from the text above and the widgets are made in code, so built-in content
  // is not needed.
  options.builtInContent = false;
  BenchEngine bench(options);
  Engine& engine = bench.engine();
  engine.scenes().CreateEmptyScene("Bench");

  AnimationFileReader reader("bench");
  // Parsed once, outside the timed loop, and shared by all the animators.
  std::shared_ptr<AnimatorController> controller =
      AnimatorController::FromJson(nlohmann::json::parse(kController), reader);
  controller->name = "Bench";

  const int count = static_cast<int>(state.range(0));
  std::vector<Animator*> animators;
  // Roots stand in rows of 50: number 120 is at x 20, y 2.
  for (int i = 0; i < count; ++i) {
    Widget* root = Widget::Create("Critter");
    root->transform().SetLocalPosition({static_cast<float>(i % 50), static_cast<float>(i / 50), 0});
    Widget* body = Widget::Create("Body");
    body->transform().SetParent(&root->transform(), false);
    for (const char* name : {"Arm", "Head"}) Widget::Create(name)->transform().SetParent(&body->transform(), false);
    root->AddComponent<StepReceiver>();
    auto* a = root->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(controller);
    animators.push_back(a);
  }
  auto* system = engine.GetSystem<AnimatorSystem>();
  // Spread the animators over their clips.
  for (int i = 0; i < count; ++i) animators[static_cast<size_t>(i)]->Advance(0.013f * static_cast<float>(i % 97));

  // Counts steps across the run, and frame / 30 % 10 picks the group to switch. Frame 0 takes
  // animators 0, 10, 20 and so on, frame 30 takes 1, 11, 21, and frame 300 returns to the first
  // group and flips it back. With 500 animators each switch touches 50.
  long frame = 0;
  for (auto _ : state) {
    // Every half second a tenth of the critters start or stop running.
    if (frame % 30 == 0)
      for (int i = static_cast<int>(frame / 30) % 10; i < count; i += 10)
        animators[static_cast<size_t>(i)]->SetFloat(
            "Speed", animators[static_cast<size_t>(i)]->GetFloat("Speed") > 1 ? 0.0f : 2.0f);
    // The clock is advanced by hand because Animate is called directly instead of through
    // RunFrame, which keeps the rest of a frame out of the measurement.
    engine.clock().BeginFrame(1.0 / 60.0);
    system->Animate();
    ++frame;
  }
  state.counters["animators"] = count;
  // Typed by hand, so it has to follow the number of layers in kController.
  state.counters["layers"] = 3;
}

}  // namespace

// Results are in microseconds, so the 1 ms target reads as 1000.
BENCHMARK(BM_AnimatorStep)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
