#pragma once
// The project's physics settings, read at start from "physics.json" in the content folders
// (defaults when there is none):
//
//   {
//     "gravity": [0, -9.81, 0],
//     "fixedTimestep": 0.02,            optional: the physics step length, seconds
//     "layerNames": {"8": "Critter"},
//     "ignoreLayerCollisions": [[8, 8]],
//     "layerCollisionMatrix": [...],    optional: 32 masks, bit j of entry i = i meets j
//     "queriesHitTriggers": true,
//     "queriesHitBackfaces": false,
//     "bounceThreshold": 2,
//     "defaultContactOffset": 0.01,
//     "solverIterations": 10
//   }

#include "platform/core/Math.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class Resources;

class PhysicsSettings {
 public:
  PhysicsSettings();

  /// Units per second squared.
  Vector3 gravity{0, -9.81f, 0};
  /// Physics step length in seconds; unset keeps the engine's (EngineOptions::fixedDeltaTime).
  std::optional<double> fixedTimestep;
  /// Layer names, "" where a layer has none.
  std::array<std::string, 32> layerNames;
  /// Bit j of entry i: layers i and j collide (kept symmetric).
  std::array<std::uint32_t, 32> layerCollisionMasks;
  bool queriesHitTriggers = true;
  bool queriesHitBackfaces = false;
  /// Relative speed, units per second, below which contacts do not bounce.
  float bounceThreshold = 2;
  /// Surfaces closer than this (units) count as touching for collision callbacks.
  float defaultContactOffset = 0.01f;
  /// Constraint solver iterations per step.
  int solverIterations = 10;

  bool LayersCollide(int a, int b) const { return (layerCollisionMasks[a & 31] >> (b & 31)) & 1u; }
  void SetLayersCollide(int a, int b, bool collide);

  /// Reads a settings document over the defaults. On a bad value: false with `error` set,
  /// and nothing changed.
  bool FromJson(const nlohmann::json& doc, std::string& error);
  /// Finds and reads "physics.json"; logs and keeps the defaults when it is broken.
  void Load(const Resources& resources);
};
