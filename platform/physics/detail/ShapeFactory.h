#pragma once
// Internal: turns a collider's values into a Bullet shape for its object's current scale.
// Bad values (a size or radius that is not positive, a mesh without triangles) give a warning
// and no shape; a zero scale gives no shape silently (the collider is out until it grows).

#include "platform/physics/detail/WorldSlots.h"

#include <string>

namespace physics_detail {

class ShapeFactory {
 public:
  /// The collider's shape values at `scale` (its object's world scale). `concaveAllowed` is
  /// false on moving bodies, where a non-convex mesh is replaced by its hull.
  static ShapeParams Params(const Collider& c, const Vector3& scale, bool concaveAllowed);
  /// True when only the scale differs between the collider's fields and `p`.
  static bool FieldsMatch(const Collider& c, const ShapeParams& p);
  /// Builds slot.shape, offset, volume and mesh data from slot.params; false when the
  /// collider has no usable shape (with `warning` set when the data is at fault).
  static bool Build(ColliderSlot& slot, std::string& warning);
};

}  // namespace physics_detail
