#pragma once
// A sphere collider. A non-uniform scale uses its largest component.

#include "platform/physics/Collider.h"

class SphereCollider : public Collider {
 public:
  /// Centre of the sphere in the object's local space.
  Vector3 center{0, 0, 0};
  /// Radius in local units; must be positive.
  float radius = 0.5f;

  ShapeKind shapeKind() const override { return ShapeKind::Sphere; }
};
