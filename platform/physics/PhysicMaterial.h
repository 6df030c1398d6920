#pragma once
// Surface properties of a collider: friction and bounciness, and how two surfaces combine
// them. An asset: "physicmaterials/<Name>.json" in a content folder, for example
//
//   {"dynamicFriction": 0, "staticFriction": 0, "bounciness": 0.2,
//    "frictionCombine": "Minimum", "bounceCombine": "Maximum"}
//
// A collider without a material uses the default one (friction 0.6, bounciness 0, Average).
// The solver has one friction coefficient per contact: it uses dynamicFriction; staticFriction
// is kept for data compatibility.

#include "platform/core/Asset.h"
#include "platform/core/FieldCodec.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

/// How the values of two touching surfaces are combined. When the two colliders ask for
/// different modes, the one listed later wins: Average < Minimum < Multiply < Maximum.
enum class PhysicMaterialCombine { Average = 0, Multiply = 1, Minimum = 2, Maximum = 3 };

template <>
struct EnumNames<PhysicMaterialCombine> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, PhysicMaterialCombine>> List() {
    return {{"Average", PhysicMaterialCombine::Average},
            {"Multiply", PhysicMaterialCombine::Multiply},
            {"Minimum", PhysicMaterialCombine::Minimum},
            {"Maximum", PhysicMaterialCombine::Maximum}};
  }
};

class PhysicMaterial : public Asset {
 public:
  /// Friction while sliding, 0 (ice) to 1 or more.
  float dynamicFriction = 0.6f;
  /// Friction at rest; see the note above.
  float staticFriction = 0.6f;
  /// 0: no bounce; 1: bounces back with the speed it came in.
  float bounciness = 0;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  /// The material colliders without one use.
  static const PhysicMaterial& Default();
  /// Combines the values of two surfaces by the stronger of their two modes.
  static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
  /// Reads a material document; null with `error` set when a value is missing the mark.
  static std::shared_ptr<PhysicMaterial> FromJson(const nlohmann::json& doc, std::string& error);
};
