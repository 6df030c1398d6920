/*
 * Registers the sphere collider under its base type with two named fields.
 */
#include "platform/physics/SphereCollider.h"

REGISTER_COMPONENT(SphereCollider) {
  t.Base<Collider>();
  t.Field("center", &SphereCollider::center);
  t.Field("radius", &SphereCollider::radius);
}
