// CPU cost of a frame with 200 critters at 1280 x 720: building the frame (cameras, culling,
// sorting, UI batches) and, with GL, submitting it. Each critter stands in with the pieces a
// figure draws: a body whose vertices change every frame (as a skinned mesh does), a head and
// two eyes, plus a level of 60 blocks, a canvas with the panel's six buttons and a time label.
// Run with SDL_VIDEODRIVER=offscreen for the GL figures (llvmpipe); the GPU time of the
// software rasterizer is reported separately as the frame rate.

#include "bench/BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/os/Window.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

/// A body deformed on the CPU every frame, drawn through the renderer's own-vertices path.
class WobbleRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> mesh = Primitives::Capsule(12, 4);
  std::vector<Vector3> pos, nor;
  std::uint64_t version = 0;
  void Update() override {
    const float t = static_cast<float>(++version) * 0.05f;
    pos = mesh->vertices;
    nor = mesh->normals;
    for (auto& p : pos) p.x += 0.05f * std::sin(t + p.y * 3);
  }
  bool GetGeometry(RenderGeometry& g) override {
    if (pos.empty()) return false;
    g.mesh = mesh.get();
    g.vertices = &pos;
    g.normals = &nor;
    g.deformVersion = version;
    return true;
  }
};
REGISTER_COMPONENT(WobbleRenderer) { t.Base<Renderer>(); }

Widget* Box(const char* name, Vector3 p, Vector3 s, const std::shared_ptr<Material>& m, Transform* parent = nullptr,
            const char* mesh = "Cube") {
  Widget* w = Widget::Create(name);
  if (parent) w->transform().SetParent(parent, false);
  w->transform().SetLocalPosition(p);
  w->transform().SetLocalScale(s);
  w->AddComponent<MeshFilter>()->sharedMesh = Primitives::Named(mesh);
  w->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  return w;
}

struct Level {
  BenchEngine engine;
  explicit Level(bool gl) {
    engine.StartOnScreen(1280, 720);
    if (gl) {
      WindowOptions wo;
      wo.vsync = false;
      std::string error;
      if (auto w = GameWindow::Open(engine.engine(), wo, error)) engine->AddSystem(std::move(w));
    }
    engine->scenes().CreateEmptyScene("Bench");
    Widget* cam = Widget::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetLocalPosition({0, 4, -22});
    cam->AddComponent<Camera>()->fieldOfView = 50;
    Widget* sun = Widget::Create("Sun");
    sun->transform().SetLocalEulerAngles({50, 30, 0});
    sun->AddComponent<Light>();
    auto stone = std::make_shared<Material>();
    stone->color = Color(0.6f, 0.6f, 0.55f);
    auto body = std::make_shared<Material>();
    body->color = Color(0.9f, 0.5f, 0.2f);
    auto eye = std::make_shared<Material>();
    eye->color = Color::White();
    for (int i = 0; i < 60; ++i)
      Box("Block", {static_cast<float>(i % 20) * 2 - 19, static_cast<float>(i / 20) * 3 - 2, 0}, {2, 0.5f, 2}, stone);
    for (int i = 0; i < 200; ++i) {
      Widget* c = Widget::Create("Critter");
      c->transform().SetLocalPosition(
          {static_cast<float>(i % 40) * 0.9f - 18, static_cast<float>(i / 40) * 1.5f - 1, 0});
      c->transform().SetLocalScale({0.4f, 0.4f, 0.4f});
      c->AddComponent<WobbleRenderer>()->SetSharedMaterial(body);
      Box("Head", {0, 1.6f, 0}, {1, 1, 1}, body, &c->transform(), "Sphere");
      Box("EyeL", {-0.2f, 1.7f, -0.45f}, {0.2f, 0.2f, 0.2f}, eye, &c->transform(), "Sphere");
      Box("EyeR", {0.2f, 1.7f, -0.45f}, {0.2f, 0.2f, 0.2f}, eye, &c->transform(), "Sphere");
    }
    Widget* canvas = Widget::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1136, 640};
    for (int i = 0; i < 6; ++i) {
      Widget* b = Widget::Create("Button");
      b->transform().SetParent(&canvas->transform(), false);
      b->AddComponent<Image>();
      auto* rt = b->GetComponent<RectTransform>();
      rt->anchorMin = rt->anchorMax = {0, 0};
      rt->anchoredPosition = {80.0f + static_cast<float>(i) * 120, 60};
      rt->sizeDelta = {100, 80};
      Widget* l = Widget::Create("Count");
      l->transform().SetParent(&b->transform(), false);
      auto* t = l->AddComponent<Text>();
      t->text = std::to_string(i * 3);
      t->fontSize = 30;
      t->alignment = TextAnchor::MiddleCenter;
    }
    Widget* time = Widget::Create("Time");
    time->transform().SetParent(&canvas->transform(), false);
    time->AddComponent<Text>()->text = "01:07";
    engine->RunFrames(3);
  }
};

void BM_BuildFrame200Critters(benchmark::State& state) {
  Level level(false);
  for (auto _ : state) {
    RenderSystem::Get()->BuildFrame();
    benchmark::DoNotOptimize(RenderSystem::Get()->frame().views.size());
  }
  state.counters["drawItems"] = static_cast<double>(RenderSystem::Get()->frame().views[0].opaque.size());
}
BENCHMARK(BM_BuildFrame200Critters)->Unit(benchmark::kMillisecond);

void BM_WholeFrameHeadless200Critters(benchmark::State& state) {
  Level level(false);
  for (auto _ : state) level.engine->RunFrame(1.0 / 60.0);
}
BENCHMARK(BM_WholeFrameHeadless200Critters)->Unit(benchmark::kMillisecond);

void BM_GLFrame200Critters(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Level level(true);
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  if (!RenderSystem::Get() || !level.engine->GetSystem<GameWindow>()) {
    state.SkipWithError("no GL window (set SDL_VIDEODRIVER=offscreen)");
    return;
  }
  // CPU time: building plus submitting (GL calls return before llvmpipe rasterizes, except
  // where the driver waits); wall time per frame gives the software rasterizer's frame rate.
  double wall = 0;
  int frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    level.engine->RunFrame(1.0 / 60.0);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  state.counters["fps_llvmpipe"] = frames / wall;
  QualitySettings::SetQualityLevel(2);
}
// Quality levels 0 (no shadows, no multisampling) and 2 (2048 shadow map, 2x multisampling).
BENCHMARK(BM_GLFrame200Critters)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
