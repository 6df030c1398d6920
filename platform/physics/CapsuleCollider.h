#pragma once
// A capsule collider: a cylinder with half spheres at both ends, along one local axis.
// The radius scales with the larger of the two other axes' scales, the height with the
// axis' own scale. A height below twice the radius makes it a sphere.

#include "platform/physics/Collider.h"

class CapsuleCollider : public Collider {
 public:
  /// Centre of the capsule in the object's local space.
  Vector3 center{0, 0, 0};
  /// Radius in local units; must be positive.
  float radius = 0.5f;
  /// Total height, end to end, in local units; must not be negative.
  float height = 2;
  /// The capsule's axis: 0 = x, 1 = y, 2 = z.
  int direction = 1;

  ShapeKind shapeKind() const override { return ShapeKind::Capsule; }
};
