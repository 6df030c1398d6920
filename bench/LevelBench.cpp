// Level play at scale: a frame of a headless level with hundreds of critters walking,
// climbing and turning (physics steps included), and a whole level run against real time.

#include "bench/BenchSupport.h"
#include "level/Critter.h"
#include "level/Game.h"
#include "level/LevelRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace {

using nlohmann::json;

/// A wide floor with low steps to climb and walls to turn at, `count` critters on it.
void WriteCrowd(const BenchEngine& bench, int count) {
  json objects = json::array();
  objects.push_back({{"template", "LevelBase"}, {"name", "Level"}});
  objects.push_back({{"template", "Block"}, {"name", "Floor"}, {"position", {0, -0.5, 0}}, {"scale", {80, 1, 3}}});
  for (int i = 0; i < 8; ++i)
    objects.push_back({{"template", "Block"},
                       {"name", fmt::format("Step{}", i)},
                       {"position", {-28 + i * 8, 0.15, 0}},
                       {"scale", {3, 0.3, 3}}});
  objects.push_back({{"template", "Block"}, {"name", "WallL"}, {"position", {-39.5, 1, 0}}, {"scale", {1, 2, 3}}});
  objects.push_back({{"template", "Block"}, {"name", "WallR"}, {"position", {39.5, 1, 0}}, {"scale", {1, 2, 3}}});
  objects.push_back({{"template", "Goal"},
                     {"name", "Goal"},
                     {"position", {0, 5, 10}},
                     {"components", {{{"type", "Goal"}, {"crittersRequired", 1}}}}});
  json scene = {{"objects", objects}};
  bench.WriteContent(fmt::format("scenes/Crowd{}.json", count), scene.dump());
}

void BM_FrameWithCritters(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BenchEngine bench;
  WriteCrowd(bench, count);
  Engine& engine = bench.Start();
  if (auto e = engine.scenes().LoadSceneNow(fmt::format("Crowd{}", count)); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  Game* game = Widget::Find("Game")->GetComponent<Game>();
  game->timeDisabled = true;
  auto t = engine.resources().LoadTemplate("Critter");
  for (int i = 0; i < count; ++i) {
    Widget* w = Instantiate(t->root, {-36.0f + 72.0f * i / count, 0, 0}, Math::Identity());
    auto* c = w->GetComponent<Critter>();
    if (i % 2) c->Turn();
    game->OnCritterSpawned(c);
  }
  engine.RunFrames(30);
  for (auto _ : state) engine.RunFrame(1.0 / 60.0);
  state.counters["critters"] = static_cast<double>(game->critters.size());
  if (PhysicsWorld* physics = PhysicsWorld::Current()) {
    state.counters["pairs"] = physics->broadphasePairCount();
    state.counters["contacts"] = physics->contactPairCount();
  }
}
BENCHMARK(BM_FrameWithCritters)->Arg(100)->Arg(200)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LevelOneAgainstRealTime(benchmark::State& state) {
  for (auto _ : state) {
    BenchEngine bench{EngineOptions{}};
    Engine& engine = bench.engine();
    auto runner = std::make_unique<LevelRunner>(engine);
    LevelRunner* r = runner.get();
    r->SetStopAtEnd(true);
    engine.AddSystem(std::move(runner));
    engine.scenes().LoadSceneNow("Level_1");
    auto start = std::chrono::steady_clock::now();
    int frames = 0;
    while (!engine.quitRequested() && frames < 60 * 300) {
      engine.RunFrame(1.0 / 60.0);
      ++frames;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["gameSeconds"] = engine.clock().time;
    state.counters["timesRealTime"] = engine.clock().time / wall;
    if (!r->won()) state.SkipWithError("Level_1 was not won");
  }
}
BENCHMARK(BM_LevelOneAgainstRealTime)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
