#pragma once
// Scene-wide look: ambient light, fog and sky. Read from the scene file's "settings" when a
// scene loads (keys below; missing keys keep the defaults) and changeable by code afterwards.
//
//   "ambient": [r, g, b]               ambient light colour
//   "fog": true, "fogColor": [r, g, b], "fogMode": "Linear" | "Exponential" | "ExponentialSquared",
//   "fogStart": 20, "fogEnd": 80, "fogDensity": 0.01
//   "skyTop": [r, g, b], "skyHorizon": [r, g, b], "skyBottom": [r, g, b]   a vertical gradient
//   "skyMaterial": "Name"              a material drawn behind everything instead (its colour,
//                                      and its texture stretched over the screen)

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"

#include <nlohmann/json.hpp>

#include <memory>

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct RenderSettings {
  Color ambientLight{0.4f, 0.4f, 0.45f, 1};
  bool fog = false;
  Color fogColor{0.6f, 0.7f, 0.8f, 1};
  FogMode fogMode = FogMode::Linear;
  float fogStartDistance = 20;
  float fogEndDistance = 80;
  float fogDensity = 0.01f;
  Color skyTop{0.25f, 0.5f, 0.9f, 1};
  Color skyHorizon{0.7f, 0.85f, 1.0f, 1};
  Color skyBottom{0.55f, 0.65f, 0.75f, 1};
  std::shared_ptr<Material> skyMaterial;

  /// The settings in force (of the active scene).
  static RenderSettings& Current();
  /// Resets to the defaults, then applies the keys of a scene's settings; bad values are
  /// logged and skipped.
  void Read(const nlohmann::json& settings);
};
