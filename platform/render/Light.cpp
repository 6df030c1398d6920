/*
 * Keeps one process-wide list of the enabled lights and picks the sun from it.
 */
#include "platform/render/Light.h"

#include <algorithm>

namespace {
std::vector<Light*>& Lights() {
  static std::vector<Light*> l;
  return l;
}
}  // namespace

REGISTER_COMPONENT(Light) {
  t.Field("lightType", &Light::type);
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("shadows", &Light::shadows);
  t.Field("shadowStrength", &Light::shadowStrength);
  t.Field("shadowBias", &Light::shadowBias);
}

void Light::OnEnable() {
  // The search keeps a repeated enable from listing the light twice.
  if (std::find(Lights().begin(), Lights().end(), this) == Lights().end()) Lights().push_back(this);
}
void Light::OnDisable() { std::erase(Lights(), this); }
const std::vector<Light*>& Light::All() { return Lights(); }
// List order is enabling order, so switching a light off and on moves it behind the others.
Light* Light::Sun() {
  for (Light* l : Lights())
    if (l->type == LightType::Directional) return l;
  return nullptr;
}
