#pragma once
// A body moved by the physics world: mass, velocity, forces, gravity, drag, constraints.
//
// The body and its object's transform stay in step both ways: after each physics step the
// body's pose is written to the transform; a transform moved by code teleports the body
// (a kinematic body instead moves there during the next step and pushes dynamic bodies on
// its way). The body's shape is made of the solid colliders on its object and on children
// that have no Rigidbody of their own.
//
// Field changes (mass, drag, isKinematic, constraints, ...) take effect before the next
// physics step. Velocities set here take effect at once; forces are applied in the next step.

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

#include <cstdint>

namespace physics_detail {
struct ObjectSlot;
}

/// Axes a body may not move along or turn about (world axes), combined as flags.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
  FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & static_cast<int>(RigidbodyConstraints::FreezeAll));
}
inline RigidbodyConstraints& operator|=(RigidbodyConstraints& a, RigidbodyConstraints b) { return a = a | b; }
inline RigidbodyConstraints& operator&=(RigidbodyConstraints& a, RigidbodyConstraints b) { return a = a & b; }
/// True when every flag of `flag` is set in `c`.
constexpr bool HasFlag(RigidbodyConstraints c, RigidbodyConstraints flag) { return (c & flag) == flag; }

/// Scene data: a number, one name ("FreezeRotation") or a list of names.
template <>
struct FieldCodec<RigidbodyConstraints> {
  static void Read(const nlohmann::json& j, RigidbodyConstraints& v, LoadContext& ctx);
  static nlohmann::json Write(const RigidbodyConstraints& v, SaveContext&);
  static void Remap(RigidbodyConstraints&, const CloneMap&) {}
};

/// How the body is kept from passing through thin colliders at speed.
enum class CollisionDetectionMode {
  /// Positions are tested once per step: a fast body can pass through thin walls.
  Discrete = 0,
  /// The body's motion in each step is swept against the world (all three modes below do so).
  Continuous = 1,
  ContinuousDynamic = 2,
  ContinuousSpeculative = 3,
};

template <>
struct EnumNames<CollisionDetectionMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, CollisionDetectionMode>> List() {
    return {{"Discrete", CollisionDetectionMode::Discrete},
            {"Continuous", CollisionDetectionMode::Continuous},
            {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic},
            {"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative}};
  }
};

/// How AddForce and AddTorque read their argument.
enum class ForceMode {
  /// Newtons, applied over the next step (mass matters).
  Force = 0,
  /// Newton-seconds, applied at once in the next step (mass matters).
  Impulse = 1,
  /// Units per second added to the velocity in the next step (mass ignored).
  VelocityChange = 2,
  /// Units per second squared over the next step (mass ignored).
  Acceleration = 5,
};

template <>
struct EnumNames<ForceMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ForceMode>> List() {
    return {{"Force", ForceMode::Force},
            {"Impulse", ForceMode::Impulse},
            {"VelocityChange", ForceMode::VelocityChange},
            {"Acceleration", ForceMode::Acceleration}};
  }
};

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  /// Kilograms; must be positive.
  float mass = 1;
  /// Linear drag: each step the velocity is multiplied by max(0, 1 − drag × step length).
  float drag = 0;
  /// The same for the angular velocity.
  float angularDrag = 0.05f;
  bool useGravity = true;
  /// Moved only by its transform (or MovePosition); pushes dynamic bodies, is not pushed.
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  /// Mass-normalised kinetic energy (½v², units²/s²) below which the body may fall asleep
  /// after a while; 0 keeps it awake for good (critters).
  float sleepThreshold = 0.005f;
  /// Cap on the angular speed, radians per second.
  float maxAngularVelocity = 7;

  /// Velocity of the centre of mass, units per second.
  Vector3 velocity() const;
  /// Sets the velocity at once (frozen axes stay 0). NaN or infinite values are ignored with a
  /// warning.
  void SetVelocity(const Vector3& v);
  /// Radians per second about each world axis.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);

  /// The body's position: its object's world position.
  Vector3 position() const;
  /// Teleports the body and its object.
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  /// Moves the body to `p` during the next step; a kinematic body gets the velocity to get
  /// there and pushes what is in the way.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);
  /// World position of the centre of mass.
  Vector3 worldCenterOfMass() const;

  /// Adds a force at the centre of mass, applied in the next step.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  /// AddForce with the force given in the object's local axes.
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  /// Adds a torque (world axes), applied in the next step.
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  /// Adds a force acting at a world point (which also turns the body).
  void AddForceAtPosition(const Vector3& force, const Vector3& point, ForceMode mode = ForceMode::Force);

  /// Puts the body to sleep until something touches it or it is woken.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  // Puts the body where the transform is, without a velocity.
  void Teleport();
  friend class PhysicsWorld;
  physics_detail::ObjectSlot* slot_ = nullptr;
  // Values kept while the body is not in the world, and forces waiting for the next step.
  Vector3 velocity_{0, 0, 0};
  Vector3 angularVelocity_{0, 0, 0};
  Vector3 pendingForce_{0, 0, 0};    // N, applied over one step
  Vector3 pendingTorque_{0, 0, 0};   // N·m
  Vector3 pendingImpulse_{0, 0, 0};  // N·s
  Vector3 pendingAngularImpulse_{0, 0, 0};
  Vector3 pendingAngularDeltaV_{0, 0, 0};  // rad/s
  bool hasPendingForces_ = false;
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  Vector3 movePosition_{0, 0, 0};
  Quaternion moveRotation_{1, 0, 0, 0};
  int sleepRequest_ = 0;  // 1: sleep, 2: wake, applied when the body is in the world
};
