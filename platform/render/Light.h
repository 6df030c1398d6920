#pragma once
// A light. The renderer uses the first enabled directional light: it shines along the
// object's forward axis (+z of its rotation), and may cast shadows.

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

#include <vector>

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

template <>
struct EnumNames<LightType> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, LightType>> List() {
    return {{"Spot", LightType::Spot}, {"Directional", LightType::Directional}, {"Point", LightType::Point}};
  }
};
template <>
struct EnumNames<LightShadows> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, LightShadows>> List() {
    return {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}};
  }
};

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  LightShadows shadows = LightShadows::Soft;
  /// How dark shadows are, 0 (none) to 1 (no light at all).
  float shadowStrength = 0.6f;
  /// Depth offset against shadow acne, world units.
  float shadowBias = 0.05f;

  void OnEnable() override;
  void OnDisable() override;
  /// Enabled lights on active objects.
  static const std::vector<Light*>& All();
  /// The first enabled directional light, or null.
  static Light* Sun();
};
