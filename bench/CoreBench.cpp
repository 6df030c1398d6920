// Speed of the object model: one frame over many objects, posing skeletons, instantiating a
// template, loading a scene file.

#include "bench/BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneFormat.h"
#include "platform/core/Widget.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class Spin : public Component {
 public:
  float value = 0;
  float rate = 1;
  void Update() override { value += rate * Time::deltaTime(); }
  void FixedUpdate() override { value *= 0.999f; }
};
class Count : public Component {
 public:
  int n = 0;
  void Update() override { ++n; }
};
class Follow : public Component {
 public:
  Ref<Widget> target;
  void LateUpdate() override {
    if (target) transform()->SetLocalPosition(target->transform().localPosition() * 0.5f);
  }
};
REGISTER_COMPONENT(Spin) {
  t.Field("value", &Spin::value);
  t.Field("rate", &Spin::rate);
}
REGISTER_COMPONENT(Count) { t.Field("n", &Count::n); }
REGISTER_COMPONENT(Follow) { t.Field("target", &Follow::target); }

/// Only the benchmark's own content.
EngineOptions Options() {
  EngineOptions o;
  o.builtInContent = false;
  return o;
}

void BM_FrameOver2000Objects(benchmark::State& state) {
  BenchEngine bench(Options());
  Engine& engine = bench.engine();
  Widget* first = nullptr;
  for (int i = 0; i < 2000; ++i) {
    Widget* w = Widget::Create(fmt::format("o{}", i));
    w->AddComponent<Spin>();
    w->AddComponent<Count>();
    w->AddComponent<Follow>()->target = first;
    if (!first) first = w;
  }
  engine.RunFrames(2);
  for (auto _ : state) engine.RunFrame(1.0 / 60.0);
  state.counters["components"] = 6000;
}
BENCHMARK(BM_FrameOver2000Objects)->Unit(benchmark::kMillisecond);

/// A figure's skeleton: hips, a spine of three with a head, two arms and two legs of four
/// bones each (21 bones). `bones` lists them parents first.
Widget* Skeleton(const std::string& name, std::vector<Transform*>& bones) {
  auto bone = [&](const std::string& n, Transform* parent) {
    Widget* w = Widget::Create(n);
    if (parent) w->transform().SetParent(parent, false);
    w->transform().SetLocalPosition({0, 0.1f, 0});
    bones.push_back(&w->transform());
    return &w->transform();
  };
  Widget* root = Widget::Create(name);
  Transform* hips = bone("Hips", &root->transform());
  Transform* chest = hips;
  for (int i = 0; i < 3; ++i) chest = bone(fmt::format("Spine{}", i), chest);
  bone("Head", chest);
  for (const char* side : {"L", "R"}) {
    Transform* arm = chest;
    for (int i = 0; i < 4; ++i) arm = bone(fmt::format("Arm{}{}", side, i), arm);
    Transform* leg = hips;
    for (int i = 0; i < 4; ++i) leg = bone(fmt::format("Leg{}{}", side, i), leg);
  }
  return root;
}

/// An animation pass over 200 skeletons: every bone gets a new position and rotation (parents
/// first, as the animator writes them), the figure moves, then each bone's world matrix is
/// read once (as skinning does).
void BM_Pose200Skeletons(benchmark::State& state) {
  BenchEngine bench(Options());
  std::vector<Transform*> roots, bones;
  for (int i = 0; i < 200; ++i) roots.push_back(&Skeleton(fmt::format("Figure{}", i), bones)->transform());
  float phase = 0;
  for (auto _ : state) {
    phase += 0.01f;
    for (size_t i = 0; i < bones.size(); ++i) {
      bones[i]->SetLocalPosition({0, 0.1f + 0.01f * std::sin(phase + i), 0});
      bones[i]->SetLocalRotation(Math::Euler(10 * std::sin(phase), 5 * std::cos(phase + i), 0));
    }
    for (Transform* r : roots) r->SetPosition(r->position() + Vector3(0.001f, 0, 0));
    float sum = 0;
    for (Transform* b : bones) sum += b->localToWorldMatrix()[3].y;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["bones"] = static_cast<double>(bones.size());
}
BENCHMARK(BM_Pose200Skeletons)->Unit(benchmark::kMicrosecond);

/// An object with `children` children that follow it; `self` is the path of the object in its file.
std::string ObjectJson(int i, int children, const std::string& self) {
  std::string kids;
  for (int c = 0; c < children; ++c)
    kids += fmt::format(
        R"({}{{"name": "c{}", "position": [{}, 0, 0], "components": [{{"type": "Spin", "rate": 2}}, {{"type": "Follow", "target": {{"ref": "{}"}}}}]}})",
        c ? "," : "", c, c, self);
  return fmt::format(R"({{"name": "o{}", "components": [{{"type": "Count"}}], "children": [{}]}})", i, kids);
}

void BM_Instantiate20ObjectTemplate(benchmark::State& state) {
  BenchEngine bench;
  bench.WriteContent("templates/Twenty.json", ObjectJson(0, 19, "."));
  Engine& engine = bench.Start(Options());
  auto t = engine.resources().LoadTemplate("Twenty");
  int n = 0;
  for (auto _ : state) {
    Widget* w = Instantiate(t->root, Vector3(0), Math::Identity());
    benchmark::DoNotOptimize(w);
    if (++n % 256 == 0) {
      state.PauseTiming();
      engine.scenes().CreateEmptyScene("Empty");
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Instantiate20ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_Load500ObjectScene(benchmark::State& state) {
  BenchEngine bench;
  std::string objects;
  for (int i = 0; i < 100; ++i) {  // 100 x 5 = 500 objects
    if (i) objects += ",";
    objects += ObjectJson(i, 4, fmt::format("o{}", i));
  }
  bench.WriteContent("scenes/Five.json", "{\"objects\": [" + objects + "]}");
  Engine& engine = bench.Start(Options());
  for (auto _ : state) {
    std::string error = engine.scenes().LoadSceneNow("Five");
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
  state.counters["objects"] = static_cast<double>(engine.scenes().activeScene()->objectCount());
}
BENCHMARK(BM_Load500ObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
