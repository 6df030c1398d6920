// A frame with 200 critters in view at 1280 x 720: the game's own critters (the skinned figure
// with its animator, colours and blob shadow) walking on four shelves of a level, under the
// level's camera, sun and HUD. Measured headless (building the frame, the whole frame) and
// with GL at the game's quality levels, set through the game's quality service as the options
// menu sets them (High draws with the desktop's samples of anti-aliasing).
//
// Run with SDL_VIDEODRIVER=offscreen (or under xvfb-run) for the GL figures (llvmpipe); the
// frame rate is frames drawn per second of wall time over many frames, so it is the software
// rasterizer's (a frame cannot run ahead of the picture before it by more than the driver's
// queue). With CRITTERS_BENCH_PICTURES=<folder> the GL benchmark also writes the picture
// of its first measured frame there, critters-q<level>.png, to compare the looks between builds
// (the level runs with a fixed frame time, so the picture is the same each run).

#include "bench/BenchSupport.h"
#include "framework/services/GameEngineQuality.h"
#include "level/Critter.h"
#include "level/Game.h"
#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/os/Window.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using nlohmann::json;

constexpr int kShelves = 4;
constexpr int kPerShelf = 50;
constexpr float kShelfHalfWidth = 15;

/// Four shelves of blocks, walled at both ends, in front of the level's camera moved back so
/// that all of them are in view.
std::string ShelvesScene() {
  json objects = json::array();
  objects.push_back({{"template", "LevelBase"},
                     {"name", "Level"},
                     {"children", {{{"name", "Main Camera"}, {"position", {0, 3, -24}}}}}});
  for (int s = 0; s < kShelves; ++s) {
    const float top = -3.0f + 3.0f * static_cast<float>(s);
    objects.push_back({{"template", "Block"},
                       {"name", fmt::format("Shelf{}", s)},
                       {"position", {0, top - 0.25f, 0}},
                       {"scale", {2 * kShelfHalfWidth, 0.5f, 3}}});
    for (int side = -1; side <= 1; side += 2)
      objects.push_back({{"template", "Block"},
                         {"name", fmt::format("Wall{}{}", s, side < 0 ? 'L' : 'R')},
                         {"position", {static_cast<float>(side) * (kShelfHalfWidth + 0.5f), top + 0.75f, 0}},
                         {"scale", {1, 1.5f, 3}}});
  }
  objects.push_back({{"template", "Goal"},
                     {"name", "Goal"},
                     {"position", {0, 12, 10}},
                     {"components", {{{"type", "Goal"}, {"crittersRequired", 1}}}}});
  return json{{"objects", objects}}.dump();
}

struct Level {
  BenchEngine bench;
  std::string error;

  explicit Level(bool gl) {
    bench.WriteContent("scenes/Shelves.json", ShelvesScene());
    EngineOptions o;
    o.screenWidth = 1280;
    o.screenHeight = 720;
    Engine& engine = bench.Start(o);
    Screen::SetSize(1280, 720);
    if (gl) {
      WindowOptions wo;
      wo.width = 1280;
      wo.height = 720;
      wo.vsync = false;
      auto w = GameWindow::Open(engine, wo, error);
      if (!w) return;
      engine.AddSystem(std::move(w));
    }
    error = engine.scenes().LoadSceneNow("Shelves");
    if (!error.empty()) return;
    Game* game = Widget::Find("Game")->GetComponent<Game>();
    game->timeDisabled = true;
    auto t = engine.resources().LoadTemplate("Critter");
    for (int s = 0; s < kShelves; ++s)
      for (int i = 0; i < kPerShelf; ++i) {
        const float x = -kShelfHalfWidth + 1 + (2 * kShelfHalfWidth - 2) * static_cast<float>(i) / (kPerShelf - 1);
        Widget* w = Instantiate(t->root, {x, -3.0f + 3.0f * static_cast<float>(s), 0}, Math::Identity());
        auto* c = w->GetComponent<Critter>();
        if ((i + s) % 2) c->Turn();
        game->OnCritterSpawned(c);
      }
    engine.RunFrames(30);
  }
  Engine* operator->() { return &bench.engine(); }
};

void BM_BuildFrame200Critters(benchmark::State& state) {
  Level level(false);
  if (!level.error.empty()) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  for (auto _ : state) {
    RenderSystem::Get()->BuildFrame();
    benchmark::DoNotOptimize(RenderSystem::Get()->frame().views.size());
  }
  state.counters["drawItems"] = static_cast<double>(RenderSystem::Get()->frame().views[0].opaque.size());
}
BENCHMARK(BM_BuildFrame200Critters)->Unit(benchmark::kMillisecond);

void BM_WholeFrameHeadless200Critters(benchmark::State& state) {
  Level level(false);
  if (!level.error.empty()) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  for (auto _ : state) level->RunFrame(1.0 / 60.0);
}
BENCHMARK(BM_WholeFrameHeadless200Critters)->Unit(benchmark::kMillisecond);

void BM_GLFrame200Critters(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Level level(true);
  if (!level.error.empty() || !level->GetSystem<GameWindow>()) {
    state.SkipWithError(("no GL window (set SDL_VIDEODRIVER=offscreen): " + level.error).c_str());
    return;
  }
  const int quality = static_cast<int>(state.range(0));
  GameEngineQuality::Instance()->SetQualityLevel(static_cast<QualityLevel>(quality));
  // The second argument 0 draws every critter with its full figure, however small.
  if (state.range(1) == 0)
    for (Renderer* r : Renderer::All())
      if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(r)) s->lowDetailBelowPixels = 0;
  const QualitySettings& q = QualitySettings::Current();
  // Two frames at the new level (shadow map and targets made), then the picture.
  level->RunFrames(2);
  if (const char* folder = std::getenv("CRITTERS_BENCH_PICTURES"))
    RenderSystem::Get()->SaveScreenshot(std::filesystem::path(folder) / fmt::format("critters-q{}.png", quality));
  level->RunFrame(1.0 / 60.0);
  // Wall time per finished frame: the software rasterizer's frame rate.
  double wall = 0;
  int frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    level->RunFrame(1.0 / 60.0);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  state.counters["fps_llvmpipe"] = frames / wall;
  state.counters["msaa"] = q.antiAliasing;
  state.counters["shadowMap"] = q.shadows == ShadowQuality::Disable ? 0 : q.shadowMapSize();
  state.counters["drawCalls"] = RenderSystem::Get()->drawCalls();
  // Critters drawn with their low-detail figure (small on the picture).
  int low = 0;
  for (Renderer* r : Renderer::All())
    if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(r); s && s->drawsLowDetail()) ++low;
  state.counters["lowDetail"] = low;
  QualitySettings::SetQualityLevel(2);
}
// Low (no shadows, no anti-aliasing), Medium (hard shadows, 1024 map), High (soft shadows,
// 2048 map, the desktop's 4x anti-aliasing); enough frames for a stable rate under llvmpipe.
// Each with the low-detail figure where critters are small, and Low also with full figures.
BENCHMARK(BM_GLFrame200Critters)
    ->ArgNames({"quality", "lowDetail"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 0})
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
