// Level play at scale: a frame of a headless level with hundreds of critters walking,
// climbing and turning (physics steps included), and a whole level run against real time.

#include "bench/BenchCrowd.h"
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

// The crowd is built once per call, outside the timed loop, so each iteration carries on the same
// level by one 60th of a second and the counters show the state after the last frame.
void BM_FrameWithCritters(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BenchCrowd crowd(count);
  if (!crowd.error().empty()) {
    state.SkipWithError(crowd.error().c_str());
    return;
  }
  Engine& engine = crowd.engine();
  for (auto _ : state) engine.RunFrame(1.0 / 60.0);
  state.counters["critters"] = static_cast<double>(crowd.game()->critters.size());
  if (PhysicsWorld* physics = PhysicsWorld::Current()) {
    state.counters["pairs"] = physics->broadphasePairCount();
    state.counters["contacts"] = physics->contactPairCount();
  }
}
BENCHMARK(BM_FrameWithCritters)->Arg(100)->Arg(200)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

/// Leaving a level of `count` walking critters for an empty scene: the old scene's objects
/// and their physics go (only that is timed).
void BM_UnloadLevelWithCritters(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Unloading uses the crowd up, so each iteration builds a new one. Its building comes before
    // the clock starts and its destruction after the time is set, so neither is counted.
    BenchCrowd crowd(count);
    if (!crowd.error().empty()) {
      state.SkipWithError(crowd.error().c_str());
      return;
    }
    auto start = std::chrono::steady_clock::now();
    crowd.engine().scenes().CreateEmptyScene("Empty");
    // Work that the scene switch leaves to the next frame falls within the measured time too.
    crowd.engine().RunFrame(1.0 / 60.0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (PhysicsWorld* physics = PhysicsWorld::Current()) state.counters["objectsLeft"] = physics->objectCount();
  }
}
// The iteration count is fixed because the library would otherwise choose it from the manual time
// alone, blind to the untimed cost of building 2000 critters each round.
BENCHMARK(BM_UnloadLevelWithCritters)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_LevelOneAgainstRealTime(benchmark::State& state) {
  for (auto _ : state) {
    BenchEngine bench{EngineOptions{}};
    Engine& engine = bench.engine();
    auto runner = std::make_unique<LevelRunner>(engine);
    // The engine takes ownership of the runner below; this plain pointer stays usable for the
    // result while `bench` lives.
    LevelRunner* r = runner.get();
    r->SetStopAtEnd(true);
    engine.AddSystem(std::move(runner));
    engine.scenes().LoadSceneNow("Level_1");
    auto start = std::chrono::steady_clock::now();
    int frames = 0;
    // The cap is 18000 frames, 300 seconds of game time, so a level that never ends cannot hang
    // the run.
    while (!engine.quitRequested() && frames < 60 * 300) {
      engine.RunFrame(1.0 / 60.0);
      ++frames;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["gameSeconds"] = engine.clock().time;
    // For example, 60 game seconds played in 2 wall seconds give 30. The wall time leaves out
    // engine start and scene loading, which the benchmark's own time includes.
    state.counters["timesRealTime"] = engine.clock().time / wall;
    if (!r->won()) state.SkipWithError("Level_1 was not won");
  }
}
BENCHMARK(BM_LevelOneAgainstRealTime)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
