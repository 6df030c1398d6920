/*
 * Shifts the texture offset without using delta time: at 60 frames per second it scrolls by 0.6
 * each second.
 */
#include "level/ConveyorBelt.h"

#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/render/Material.h"

REGISTER_COMPONENT(ConveyorBelt) { t.Field("beltMaterial", &ConveyorBelt::beltMaterial); }

void ConveyorBelt::Awake() { RequireReference(*this, "beltMaterial", beltMaterial); }

void ConveyorBelt::Update() {
  if (beltMaterial) beltMaterial->mainTextureOffset += Vector2{0.01f, 0};
}
