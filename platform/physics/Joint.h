#pragma once
// Base of the joints: ties the Rigidbody on this object to `connectedBody` (or to a fixed
// point in the world when none is set). The joint's frame sits at `anchor` in this object's
// local space with its main axis along `axis`.
//
// The other body's side of the frame is taken from the placement of the two bodies when the
// joint first comes into the world (autoConfigureConnectedAnchor), so the bodies keep their
// relative placement as the joint's rest pose; limits are measured from there. A joint waits
// until both bodies are in the world, and is rebuilt when either changes shape.
//
// A joint breaks when the force it carries exceeds breakForce: it then sends "OnJointBreak"
// (with the force) to its object's components and destroys itself.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <limits>

class Rigidbody;
namespace physics_detail {
struct JointSlot;
}

class Joint : public Component {
 public:
  ~Joint() override;

  /// The other body; null ties this body to the world.
  Ref<Rigidbody> connectedBody;
  /// The joint's position in this object's local space.
  Vector3 anchor{0, 0, 0};
  /// The main axis in this object's local space (the hinge axis, the twist axis).
  Vector3 axis{1, 0, 0};
  /// Compute connectedAnchor from the bodies' placement when the joint is made.
  bool autoConfigureConnectedAnchor = true;
  /// The joint's position in the connected body's local space (or in the world).
  Vector3 connectedAnchor{0, 0, 0};
  /// Force, N, beyond which the joint breaks; infinite by default.
  float breakForce = std::numeric_limits<float>::infinity();
  /// Let the two bodies collide with each other.
  bool enableCollision = false;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  enum class Kind { Hinge, Character, Fixed };
  virtual Kind kind() const = 0;

 private:
  friend class PhysicsWorld;
  physics_detail::JointSlot* slot_ = nullptr;
};
