/*
 * Turns back critters that enter the trigger while heading for its centre; those already moving
 * away walk on.
 */
#include "level/CritterBlockTrigger.h"

#include "level/Critter.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/physics/Collider.h"

REGISTER_COMPONENT(CritterBlockTrigger) {}

void CritterBlockTrigger::Awake() {
  collider = GetComponent<Collider>();
  if (!RequireReference(*this, "collider (a trigger collider on the same object)", collider))
    widget()->SetActive(false);
}

void CritterBlockTrigger::OnTriggerEnter(Collider* other) {
  if (!other || !other->widget()->CompareTag("Critter")) return;
  Critter* c = other->widget()->GetComponent<Critter>();
  if (!c) return;
  float centre = collider->bounds().center.x;
  float x = c->transform()->position().x;
  // With the centre at 4, a critter at 3.5 with speed 2 turns, while one at 4.5 with speed 2 is on
  // its way out and keeps going.
  if ((x < centre && c->moveSpeed.x > 0) || (x > centre && c->moveSpeed.x < 0)) c->Turn();
}
