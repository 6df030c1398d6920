/*
 * Writes a scene file for the wanted crowd size, starts the engine on it and fills the level with
 * critters. The file has to exist before the scene is loaded by name, so the engine is started
 * only after the content is written.
 */
#include "bench/BenchCrowd.h"

#include "level/Critter.h"
#include "level/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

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
  // Placed at z 10, away from the row at z 0 where the critters start.
  objects.push_back({{"template", "Goal"},
                     {"name", "Goal"},
                     {"position", {0, 5, 10}},
                     {"components", {{{"type", "Goal"}, {"crittersRequired", 1}}}}});
  json scene = {{"objects", objects}};
  bench.WriteContent(fmt::format("scenes/Crowd{}.json", count), scene.dump());
}

}  // namespace

BenchCrowd::BenchCrowd(int count) {
  WriteCrowd(bench_, count);
  Engine& engine = bench_.Start();
  error_ = engine.scenes().LoadSceneNow(fmt::format("Crowd{}", count));
  // game_ stays null here, so callers check error() before they use game().
  if (!error_.empty()) return;
  game_ = Widget::Find("Game")->GetComponent<Game>();
  game_->timeDisabled = true;
  auto t = engine.resources().LoadTemplate("Critter");
  for (int i = 0; i < count; ++i) {
    // Spreads the row from x -36 towards 36, between the walls at -39.5 and 39.5: with a count of
    // 4 the critters start at -36, -18, 0 and 18.
    Widget* w = Instantiate(t->root, {-36.0f + 72.0f * i / count, 0, 0}, Math::Identity());
    auto* c = w->GetComponent<Critter>();
    if (i % 2) c->Turn();
    game_->OnCritterSpawned(c);
  }
  engine.RunFrames(30);
}
