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
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using nlohmann::json;

/// Where the 200 critters stand and where the camera looks at them from.
struct Framing {
  int shelves, perShelf;
  float shelfHalfWidth, bottom, shelfSpacing, cameraZ;
  float ShelfTop(int s) const { return bottom + shelfSpacing * static_cast<float>(s); }
};
// Far: the level's camera moved back so that four wide shelves are in view (critters about 66
// pixels tall at 1280 x 720). Level: the camera where the levels put it (critters 80 to 111
// pixels tall there; these about 93), five narrower shelves of critters closer together, all
// above the HUD's panel.
constexpr Framing kFar{4, 50, 15, -3, 3, -24};
constexpr Framing kLevelFraming{5, 40, 10, -1.5f, 2.1f, -17};

/// Shelves of blocks, walled at both ends, in front of the level's camera.
std::string ShelvesScene(const Framing& f) {
  json objects = json::array();
  objects.push_back({{"template", "LevelBase"},
                     {"name", "Level"},
                     {"children", {{{"name", "Main Camera"}, {"position", {0, 3, f.cameraZ}}}}}});
  for (int s = 0; s < f.shelves; ++s) {
    const float top = f.ShelfTop(s);
    objects.push_back({{"template", "Block"},
                       {"name", fmt::format("Shelf{}", s)},
                       {"position", {0, top - 0.25f, 0}},
                       {"scale", {2 * f.shelfHalfWidth, 0.5f, 3}}});
    for (int side = -1; side <= 1; side += 2)
      objects.push_back({{"template", "Block"},
                         {"name", fmt::format("Wall{}{}", s, side < 0 ? 'L' : 'R')},
                         {"position", {static_cast<float>(side) * (f.shelfHalfWidth + 0.5f), top + 0.75f, 0}},
                         {"scale", {1, 1.5f, 3}}});
  }
  objects.push_back({{"template", "Goal"},
                     {"name", "Goal"},
                     {"position", {0, 12, 10}},
                     {"components", {{{"type", "Goal"}, {"crittersRequired", 1}}}}});
  return json{{"objects", objects}}.dump();
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Level {
  BenchEngine bench;
  std::string error;

  explicit Level(bool gl, const Framing& f = kFar) {
    bench.WriteContent("scenes/Shelves.json", ShelvesScene(f));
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
    // They come as if from a spawner, so the level stays in play (no dialog over them).
    game->crittersToSpawn = f.shelves * f.perShelf;
    for (int s = 0; s < f.shelves; ++s)
      for (int i = 0; i < f.perShelf; ++i) {
        const float x = -f.shelfHalfWidth + 1 +
                        (2 * f.shelfHalfWidth - 2) * static_cast<float>(i) / static_cast<float>(f.perShelf - 1);
        Widget* w = Instantiate(t->root, {x, f.ShelfTop(s), 0}, Math::Identity());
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
  const bool levelFraming = state.range(2) != 0;
  Level level(true, levelFraming ? kLevelFraming : kFar);
  if (!level.error.empty() || !level->GetSystem<GameWindow>()) {
    state.SkipWithError(("no GL window (set SDL_VIDEODRIVER=offscreen): " + level.error).c_str());
    return;
  }
  const int quality = static_cast<int>(state.range(0));
  GameEngineQuality::Instance()->SetQualityLevel(static_cast<QualityLevel>(quality));
  // The second argument 0 draws every critter with its full figure, however small; the third
  // 1 frames them as the levels do.
  if (state.range(1) == 0)
    for (Renderer* r : Renderer::All())
      if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(r)) s->lowDetailBelowPixels = s->mediumDetailBelowPixels = 0;
  const QualitySettings& q = QualitySettings::Current();
  // Two frames at the new level (shadow map and targets made), then the picture.
  level->RunFrames(2);
  if (const char* folder = std::getenv("CRITTERS_BENCH_PICTURES"))
    RenderSystem::Get()->SaveScreenshot(
        std::filesystem::path(folder) /
        fmt::format("critters-q{}-detail{}-framing{}.png", quality, state.range(1), state.range(2)));
  level->RunFrame(1.0 / 60.0);
  // Wall time per finished frame: the software rasterizer's frame rate. Also the CPU time of
  // this thread alone, which runs the game and the driver's vertex stage (the part a loaded
  // machine disturbs least).
  double wall = 0, mainCpu = 0;
  int frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    level->RunFrame(1.0 / 60.0);
    mainCpu += ThreadCpuSeconds() - c0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  state.counters["fps_llvmpipe"] = frames / wall;
  state.counters["mainThreadMs"] = 1000 * mainCpu / frames;
  state.counters["msaa"] = q.antiAliasing;
  state.counters["shadowMap"] = q.shadows == ShadowQuality::Disable ? 0 : q.shadowMapSize();
  state.counters["drawCalls"] = RenderSystem::Get()->drawCalls();
  // Critters drawn with their low-detail figure (small on the picture), and how tall they are
  // on it (pixels, the smallest and the largest).
  int low = 0;
  float smallest = 1e9f, largest = 0;
  for (Renderer* r : Renderer::All())
    if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      if (s->drawsLowDetail()) ++low;
      smallest = std::min(smallest, s->pixelsTall());
      largest = std::max(largest, s->pixelsTall());
    }
  state.counters["lowDetail"] = low;
  state.counters["pixelsMin"] = smallest;
  state.counters["pixelsMax"] = largest;
  QualitySettings::SetQualityLevel(2);
}
// Low (no shadows, no anti-aliasing), Medium (hard shadows, 1024 map), High (soft shadows,
// 2048 map, the desktop's 4x anti-aliasing); enough frames for a stable rate under llvmpipe.
// Each with the low-detail figure where critters are small, and Low also with full figures;
// then all three as the levels frame their critters (the figure that counts), and Low there
// with full figures.
BENCHMARK(BM_GLFrame200Critters)
    ->ArgNames({"quality", "lowDetail", "levelFraming"})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({2, 1, 0})
    ->Args({0, 0, 0})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({2, 1, 1})
    ->Args({0, 0, 1})
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
