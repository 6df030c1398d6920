#pragma once
// One hit of a ray cast.

#include "platform/core/Math.h"

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  /// World position where the ray met the collider's surface.
  Vector3 point{0, 0, 0};
  /// Unit surface normal at the hit, facing the ray's origin.
  Vector3 normal{0, 0, 0};
  /// Distance from the ray's origin to the hit, units.
  float distance = 0;
  Collider* collider = nullptr;
  /// Index of the triangle hit in a MeshCollider's mesh (three indices per triangle, over
  /// all sub-meshes in order); -1 for other colliders.
  int triangleIndex = -1;

  /// The body the collider belongs to; null for a static collider.
  Rigidbody* rigidbody() const;
  /// The body's transform, or the collider's when it has no body.
  Transform* transform() const;
};
