/*
 * Registers the capsule's centre, radius, height and axis number as component fields, on top of
 * Collider's.
 */
#include "platform/physics/CapsuleCollider.h"

REGISTER_COMPONENT(CapsuleCollider) {
  t.Base<Collider>();
  t.Field("center", &CapsuleCollider::center);
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
  t.Field("direction", &CapsuleCollider::direction);
}
