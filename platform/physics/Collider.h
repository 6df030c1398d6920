#pragma once
// Base of the box, sphere, capsule and mesh colliders: a shape on an object that takes part
// in the physics world while the component is enabled and its object active.
//
// A collider belongs to the nearest Rigidbody on its object or above it; without one it is
// static. Static colliders still follow their object (moved, rotated or scaled by code or
// animation), and bodies resting on them are carried along. A trigger collider (isTrigger)
// reports OnTriggerEnter/Stay/Exit instead of colliding; a trigger below a body moves with it.
//
// Shape fields (center, size, radius, ...), isTrigger and sharedMaterial are read before every
// physics step; Physics::SyncTransforms() applies changes at once. A zero scale takes the
// collider out of the world until it grows again.

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/physics/PhysicMaterial.h"

#include <memory>
#include <vector>

class Rigidbody;
namespace physics_detail {
struct ColliderSlot;
}

class Collider : public Component {
 public:
  /// The kinds of shape; each has its own component class.
  enum class ShapeKind { Box, Sphere, Capsule, Mesh };

  ~Collider() override;

  /// Reports triggers instead of colliding.
  bool isTrigger = false;
  /// Friction and bounciness; null uses PhysicMaterial::Default().
  std::shared_ptr<PhysicMaterial> sharedMaterial;

  virtual ShapeKind shapeKind() const = 0;

  /// The body this collider belongs to (its own object's or the nearest above); null when
  /// static.
  Rigidbody* attachedRigidbody() const;
  /// The collider's world-space bounding box; empty (size 0 at the object's position) while
  /// the collider is not in the world.
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class Physics;
  physics_detail::ColliderSlot* slot_ = nullptr;
  /// Colliders this one ignores (Physics::IgnoreCollision), kept in step on both sides.
  std::vector<Collider*> ignoredWith_;
};
