/*
 * Resolves a hit to its collider's attached body and the matching transform; without a collider
 * both lookups return null.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/core/Widget.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const {
  if (Rigidbody* rb = rigidbody()) return rb->transform();
  return collider ? collider->transform() : nullptr;
}
