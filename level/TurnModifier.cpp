/*
 * Copies its two settings onto a critter that enters the trigger; there is no exit handler, so
 * leaving the zone undoes nothing here.
 */
#include "level/TurnModifier.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

REGISTER_COMPONENT(TurnModifier) {
  t.Field("allowedWalkDirections", &TurnModifier::allowedWalkDirections);
  t.Field("allowShadows", &TurnModifier::allowShadows);
}

void TurnModifier::OnTriggerEnter(Collider* other) {
  if (!other || !other->widget()->CompareTag("Critter")) return;
  auto* critter = other->widget()->GetComponent<Critter>();
  if (!critter) return;
  critter->AllowWalkDirections(allowedWalkDirections);
  critter->AllowShadow(allowShadows);
}
