/*
 * Registers the box's centre and size as component fields, on top of Collider's.
 */
#include "platform/physics/BoxCollider.h"

REGISTER_COMPONENT(BoxCollider) {
  t.Base<Collider>();
  t.Field("center", &BoxCollider::center);
  t.Field("size", &BoxCollider::size);
}
