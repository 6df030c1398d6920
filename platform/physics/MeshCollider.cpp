#include "platform/physics/MeshCollider.h"

REGISTER_COMPONENT(MeshCollider) {
  t.Base<Collider>();
  t.Field("sharedMesh", &MeshCollider::sharedMesh);
  t.Field("convex", &MeshCollider::convex);
}
