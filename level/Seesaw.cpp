/*
 * Looks up its own rigidbody on waking and turns it from kinematic to simulated when a critter
 * enters the trigger; nothing here turns it back.
 */
#include "level/Seesaw.h"

#include "level/Critter.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

REGISTER_COMPONENT(Seesaw) {}

void Seesaw::Awake() {
  body = GetComponent<Rigidbody>();
  RequireReference(*this, "body", body);
}

void Seesaw::OnTriggerEnter(Collider* other) {
  if (!other || !other->widget()->CompareTag("Critter")) return;
  if (body) body->isKinematic = false;
  // Applies to each critter that enters, not just the first, and also when there is no body.
  if (auto* critter = other->widget()->GetComponent<Critter>()) critter->freezeXOnBlock = true;
}
