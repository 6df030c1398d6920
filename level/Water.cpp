/*
 * Creates the level's splash effect where a critter enters the trigger, taking x and z from the
 * critter and the height from the box.
 */
#include "level/Water.h"

#include "level/Game.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"

REGISTER_COMPONENT(Water) {}

void Water::Start() {
  boxCollider = GetComponent<BoxCollider>();
  if (!boxCollider) {
    // Only a box added here is made a trigger; an existing one keeps its own setting.
    boxCollider = widget()->AddComponent<BoxCollider>();
    boxCollider->isTrigger = true;
  }
  if (Widget* g = Widget::Find("Game")) game_ = g->GetComponent<Game>();
}

// Works before Start too, by looking the box up itself; with no box the object's own y is the
// surface. A box top at 2 gives 2.03.
float Water::SplashHeight() const {
  // The surface is the top of the box in the world, so scale and the box's centre count.
  const BoxCollider* box = boxCollider ? boxCollider.Get() : GetComponent<BoxCollider>();
  const float surface = box ? box->bounds().max().y : transform()->position().y;
  return surface + kSplashLift;
}

void Water::OnTriggerEnter(Collider* other) {
  if (!other || !other->widget()->CompareTag("Critter")) return;
  if (!game_ || !game_->templateWaterParticle) return;
  const Vector3 p = other->widget()->transform().position();
  Instantiate(game_->templateWaterParticle.Root(), {p.x, SplashHeight(), p.z}, Math::Identity());
}
