#pragma once
// A box collider, axis-aligned with its object.

#include "platform/physics/Collider.h"

class BoxCollider : public Collider {
 public:
  /// Centre of the box in the object's local space.
  Vector3 center{0, 0, 0};
  /// Full size of the box in the object's local space (scaled by the object's scale);
  /// every component must be positive.
  Vector3 size{1, 1, 1};

  ShapeKind shapeKind() const override { return ShapeKind::Box; }
};
