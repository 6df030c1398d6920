/*
 * Translates between layer names and numbers using the current world's settings, or default
 * settings when there is no world.
 */
#include "platform/physics/LayerMask.h"

#include "platform/physics/PhysicsWorld.h"

namespace {

const PhysicsSettings& Settings() {
  static const PhysicsSettings defaults;
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->settings() : defaults;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // An empty name would otherwise match the first layer without a name.
  if (name.empty()) return -1;
  const auto& names = Settings().layerNames;
  for (int i = 0; i < 32; ++i)
    if (names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer > 31) return {};
  return Settings().layerNames[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (std::string_view n : names)
    if (int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
  return mask;
}
