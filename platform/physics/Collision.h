#pragma once
// What a collision callback is told: the other collider, its body and object, the contact
// points and the relative velocity. Passed to Component::OnCollisionEnter/Stay/Exit.
//
// The pointers are valid for the duration of the callback; keep a Ref<> to hold on to them.

#include "platform/core/Math.h"

#include <vector>

class Collider;
class Rigidbody;
class Transform;
class Widget;

/// One point where two colliders touch.
struct ContactPoint {
  /// World position of the contact, midway between the two surfaces.
  Vector3 point{0, 0, 0};
  /// Unit normal pointing from the other collider towards this one.
  Vector3 normal{0, 0, 0};
  /// Distance between the surfaces, units; negative while they overlap.
  float separation = 0;
  /// The collider of the object receiving the callback.
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  /// The other collider.
  Collider* collider = nullptr;
  /// The body the other collider belongs to; null for a static collider.
  Rigidbody* rigidbody = nullptr;
  /// The other body's object, or the other collider's object when it has no body.
  Widget* widget = nullptr;
  /// Transform of `widget`.
  Transform* transform = nullptr;
  /// Velocity of the other body minus this body's, units per second, taken before the step
  /// in which the contact was found (zero for static colliders).
  Vector3 relativeVelocity{0, 0, 0};
  /// Total impulse the solver applied to this body through the contact in the last step, N·s.
  Vector3 impulse{0, 0, 0};
  /// The contact points (empty in OnCollisionExit).
  std::vector<ContactPoint> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};
