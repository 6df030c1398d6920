#pragma once
// A headless level for tests: the game's own templates (critter, spawner, goal, blocks), one
// physics step per frame (frames of 0.02 s) and helpers to place things and run.

#include "level/Critter.h"
#include "level/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace {
/// Cases of a test table print as their names. It sits in the anonymous namespace the tests'
/// case types live in, where the test framework's printer looks for it.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
}  // namespace

/// A widget's turn about z in (-180, 180].
inline float SignedZ(const Widget* w) {
  const float z = w->transform().localEulerAngles().z;
  return z > 180 ? z - 360 : z;
}

inline EngineOptions StepFrames() {
  EngineOptions o;
  o.frameTime = 0.02;
  return o;
}

class LevelTest : public ::testing::Test {
 public:
  LevelTest() : env(StepFrames()) {
    if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
  }
  TestEngine env;
  Engine& engine() { return env.engine(); }

  /// A block from the "Block" template: centre and size.
  static nlohmann::json Block(const std::string& name, Vector3 centre, Vector3 size) {
    return {{"template", "Block"},
            {"name", name},
            {"position", {centre.x, centre.y, centre.z}},
            {"scale", {size.x, size.y, size.z}}};
  }
  /// Loads a scene of these root objects (plus a camera looking at the origin).
  void LoadObjects(nlohmann::json objects, const std::string& name = "Test") {
    objects.push_back({{"name", "Main Camera"},
                       {"tag", "MainCamera"},
                       {"position", {0, 2, -16}},
                       {"components", {{{"type", "Camera"}, {"fieldOfView", 40}}}}});
    env.LoadSceneText(name, nlohmann::json{{"objects", objects}}.dump());
  }
  /// A critter from the game's template, standing at `feet`.
  Critter* SpawnCritter(Vector3 feet) {
    auto t = engine().resources().LoadTemplate("Critter");
    EXPECT_TRUE(t);
    Widget* w = Instantiate(t->root, feet, Math::Identity());
    return w->GetComponent<Critter>();
  }
  /// Runs physics steps (one per frame).
  void Steps(int n) { engine().RunFrames(n); }
  /// Runs until `done` holds or `maxSteps` pass; returns whether it held.
  template <typename F>
  bool StepUntil(F done, int maxSteps) {
    for (int i = 0; i < maxSteps; ++i) {
      if (done()) return true;
      Steps(1);
    }
    return done();
  }
};
