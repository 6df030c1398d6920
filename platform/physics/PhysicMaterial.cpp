/*
 * Reads surface materials from JSON and merges the values of two touching surfaces into one. The
 * loader registered at the end passes each document to FromJson, which starts from the default
 * values and gives up at the first bad entry. Combine is independent of loading: it picks the
 * stronger of two modes by Priority and applies it to both values.
 */
#include "platform/physics/PhysicMaterial.h"

#include "platform/core/Resources.h"

#include <algorithm>
#include <cmath>

namespace {

// Ranks the modes by strength. The enum's own numbers cannot serve, since they put Multiply (1)
// below Minimum (2), while Multiply has to win.
int Priority(PhysicMaterialCombine m) {
  switch (m) {
    case PhysicMaterialCombine::Average:
      return 0;
    case PhysicMaterialCombine::Minimum:
      return 1;
    case PhysicMaterialCombine::Multiply:
      return 2;
    case PhysicMaterialCombine::Maximum:
      return 3;
  }
  return 0;
}

// Matches by exact name, case included, and leaves `out` untouched when it returns false.
bool ReadCombine(const nlohmann::json& j, PhysicMaterialCombine& out) {
  if (!j.is_string()) return false;
  for (const auto& [name, value] : EnumNames<PhysicMaterialCombine>::List())
    if (j.get<std::string>() == name) {
      out = value;
      return true;
    }
  return false;
}

}  // namespace

const PhysicMaterial& PhysicMaterial::Default() {
  static const PhysicMaterial material;
  return material;
}

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
  // One mode is applied to both values. With 0.5 as Minimum and 0.4 as Multiply, Multiply ranks
  // higher and the result is 0.2, not 0.4.
  PhysicMaterialCombine m = Priority(modeA) >= Priority(modeB) ? modeA : modeB;
  switch (m) {
    case PhysicMaterialCombine::Average:
      return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum:
      return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

std::shared_ptr<PhysicMaterial> PhysicMaterial::FromJson(const nlohmann::json& doc, std::string& error) {
  if (!doc.is_object()) {
    error = "expected an object";
    return nullptr;
  }
  auto m = std::make_shared<PhysicMaterial>();
  for (const auto& [key, value] : doc.items()) {
    // Maps the three numeric keys to their members so they share one check; null sends the key on
    // to the mode names or the unknown-key error.
    float* number = key == "dynamicFriction"  ? &m->dynamicFriction
                    : key == "staticFriction" ? &m->staticFriction
                    : key == "bounciness"     ? &m->bounciness
                                              : nullptr;
    if (number) {
      if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
        error = "\"" + key + "\" must be a number of at least 0";
        return nullptr;
      }
      *number = value.get<float>();
    } else if (key == "frictionCombine" || key == "bounceCombine") {
      if (!ReadCombine(value, key == "frictionCombine" ? m->frictionCombine : m->bounceCombine)) {
        error = "\"" + key + "\" must be \"Average\", \"Minimum\", \"Multiply\" or \"Maximum\"";
        return nullptr;
      }
    } else {
      error = "unknown key \"" + key + "\"";
      return nullptr;
    }
  }
  // Checked after the loop because only bounciness has an upper bound; the shared check above
  // tests just the lower one.
  if (m->bounciness > 1) {
    error = "\"bounciness\" must not exceed 1";
    return nullptr;
  }
  return m;
}

// The variable exists for its initializer, which registers the loader during static
// initialization.
[[maybe_unused]] static const int kPhysicMaterialLoader =
    RegisterAssetLoader(typeid(PhysicMaterial), JsonAssetLoader("physicmaterials",
                                                                [](const nlohmann::json& doc, const std::string& file,
                                                                   std::string& error) -> std::shared_ptr<Asset> {
                                                                  auto m = PhysicMaterial::FromJson(doc, error);
                                                                  // FromJson knows nothing of the file, so its name is
                                                                  // put in front of the message here.
                                                                  if (!m)
                                                                    error = "PhysicMaterial: " + file + ": " + error;
                                                                  return m;
                                                                }));
