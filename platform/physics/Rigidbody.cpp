/*
 * Keeps a body's state on the component and passes it to the Bullet body while the physics world
 * holds one in slot_. Enabling and disabling the component adds it to and removes it from the
 * current PhysicsWorld. Velocity and pose setters store their value first, then also write to
 * Bullet if the body is in the world. Forces, torques and move targets are only gathered here,
 * with flags marking that something is waiting. Vector and rotation inputs are tested for
 * finiteness before they change any state. The file also converts constraints to and from scene
 * data.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletConvert.h"
#include "platform/physics/detail/WorldSlots.h"

using namespace physics_detail;

namespace {

// Used for both reading and writing, so Write lists names in this order.
const std::pair<const char*, RigidbodyConstraints> kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

std::string NameOf(const Component& c) { return c.widget() ? c.widget()->name : std::string(); }

bool Check(const Rigidbody& rb, const char* what, const Vector3& v) {
  if (IsFinite(v)) return true;
  Log::Warning("Rigidbody: {} ({}, {}, {}) for \"{}\" is not a number; ignored", what, v.x, v.y, v.z, NameOf(rb));
  return false;
}

// Gives a per-axis factor, 0 for a frozen axis and 1 for a free one. With FreezePositionY the
// linear mask is (1, 0, 1), so a velocity of (3, 4, 5) becomes (3, 0, 5).
Vector3 FreezeMask(RigidbodyConstraints c, bool linear) {
  if (linear)
    return Vector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                   HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                   HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
  return Vector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                 HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                 HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
}

}  // namespace

void FieldCodec<RigidbodyConstraints>::Read(const nlohmann::json& j, RigidbodyConstraints& v, LoadContext& ctx) {
  auto byName = [&ctx](const nlohmann::json& n) {
    if (!n.is_string()) codec::Expected(ctx, "a constraint name", n);
    for (const auto& [name, value] : kConstraintNames)
      if (n.get<std::string>() == name) return value;
    ctx.Fail("unknown constraint \"" + n.get<std::string>() + "\"");
    return RigidbodyConstraints::None;
  };
  if (j.is_number_integer()) {
    // The mask drops bits that belong to no constraint: 113 (64 + 32 + 16 + 1) becomes 112, which
    // is FreezeRotation.
    v = static_cast<RigidbodyConstraints>(codec::ReadInteger<int>(j, ctx)) & RigidbodyConstraints::FreezeAll;
  } else if (j.is_string()) {
    v = byName(j);
  } else if (j.is_array()) {
    // Gathered in a local so v is assigned only after the whole list has been read.
    RigidbodyConstraints c = RigidbodyConstraints::None;
    for (size_t i = 0; i < j.size(); ++i) {
      JsonPathScope s(ctx, std::to_string(i));
      c |= byName(j[i]);
    }
    v = c;
  } else {
    codec::Expected(ctx, "a number, a constraint name or a list of names", j);
  }
}

nlohmann::json FieldCodec<RigidbodyConstraints>::Write(const RigidbodyConstraints& v, SaveContext&) {
  nlohmann::json names = nlohmann::json::array();
  for (const auto& [name, value] : kConstraintNames) {
    int bits = static_cast<int>(value);
    // Only single-bit values pass the power-of-two test, so None and the combined names are
    // skipped. FreezePosition is 14, and 14 & 13 is 12, not 0; it is written as its three axis
    // names instead. No constraints give an empty list, which Read turns back into None.
    if (bits != 0 && (bits & (bits - 1)) == 0 && HasFlag(v, value)) names.push_back(name);
  }
  return names;
}

Rigidbody::~Rigidbody() {
  // The world may already be gone when a body is destroyed, hence the null test on Current().
  if (slot_)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddBody(this);
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

Vector3 Rigidbody::velocity() const {
  // While simulated, Bullet's value is the current one, since steps change it; velocity_ holds
  // only what was stored on the component.
  if (slot_ && slot_->inWorld && slot_->dynamic) return FromBt(slot_->bt->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (!Check(*this, "the velocity", v)) return;
  velocity_ = v * FreezeMask(constraints, true);
  if (slot_ && slot_->inWorld && slot_->dynamic) {
    slot_->bt->setLinearVelocity(ToBt(velocity_));
    // Bullet does not move a sleeping body, so a new velocity would have no effect without waking
    // it.
    slot_->bt->activate(true);
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (slot_ && slot_->inWorld && slot_->dynamic) return FromBt(slot_->bt->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (!Check(*this, "the angular velocity", w)) return;
  Vector3 a = w * FreezeMask(constraints, false);
  float len = glm::length(a);
  // Scales the whole vector, so the axis of rotation is kept: with a cap of 7, (0, 14, 0) is
  // multiplied by 0.5 and becomes (0, 7, 0). A cap of 0 stops rotation, and a negative one turns
  // the limit off here.
  if (maxAngularVelocity >= 0 && len > maxAngularVelocity) a *= maxAngularVelocity / len;
  angularVelocity_ = a;
  if (slot_ && slot_->inWorld && slot_->dynamic) {
    slot_->bt->setAngularVelocity(ToBt(a));
    slot_->bt->activate(true);
  }
}

Vector3 Rigidbody::position() const { return widget() ? widget()->transform().position() : Vector3(0); }

Quaternion Rigidbody::rotation() const { return widget() ? widget()->transform().rotation() : Math::Identity(); }

void Rigidbody::SetPosition(const Vector3& p) {
  if (!Check(*this, "the position", p) || !widget()) return;
  Transform& t = widget()->transform();
  t.SetPosition(p);
  Teleport();
}

// Reads the pose back from the transform, so callers must set the transform first.
void Rigidbody::Teleport() {
  // A teleport, not a move: no velocity for a kinematic body.
  if (!slot_ || !slot_->inWorld) return;
  const Transform& t = widget()->transform();
  // The Bullet body's origin is the centre of mass, so the object's pose is combined with the
  // slot's principal offset.
  btTransform pose = ToBt(t.position(), t.rotation()) * slot_->principal;
  slot_->bt->setWorldTransform(pose);
  // Bullet derives a kinematic body's velocity from the difference between this pose and the world
  // transform; making them equal leaves no difference.
  slot_->bt->setInterpolationWorldTransform(pose);
  // Records which transform version the body now matches.
  slot_->syncedVersion = t.version();
  slot_->bt->activate(true);
}

void Rigidbody::SetRotation(const Quaternion& q) {
  if (!IsFinite(q) || !widget()) {
    Log::Warning("Rigidbody: the rotation for \"{}\" is not a number; ignored", NameOf(*this));
    return;
  }
  Transform& t = widget()->transform();
  t.SetRotation(q);
  Teleport();
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!Check(*this, "the target position", p)) return;
  // Only the target is stored, so position() is unchanged by this call, and a later call replaces
  // a target still waiting.
  movePosition_ = p;
  hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!IsFinite(q)) {
    Log::Warning("Rigidbody: the target rotation for \"{}\" is not a number; ignored", NameOf(*this));
    return;
  }
  moveRotation_ = glm::normalize(q);
  hasMoveRotation_ = true;
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (slot_ && slot_->inWorld) return FromBt(slot_->bt->getWorldTransform().getOrigin());
  return position();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (!Check(*this, "the force", force)) return;
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      // Mass is read at the time of the call: with mass 2, an acceleration of (0, 3, 0) adds a
      // force of (0, 6, 0). Repeated calls add up.
      pendingForce_ += force * mass;
      break;
    case ForceMode::Impulse:
      pendingImpulse_ += force;
      break;
    case ForceMode::VelocityChange:
      pendingImpulse_ += force * mass;
      break;
  }
  hasPendingForces_ = true;
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
  AddForce(widget() ? widget()->transform().TransformDirection(force) : force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!Check(*this, "the torque", torque)) return;
  const float dt = Time::fixedDeltaTime();
  switch (mode) {
    case ForceMode::Force:
      pendingTorque_ += torque;
      break;
    case ForceMode::Impulse:
      pendingAngularImpulse_ += torque;
      break;
    case ForceMode::Acceleration:
      // Angular acceleration is kept as a change in velocity, so no inertia is needed here: 10
      // rad/s² with a step of 0.02 s adds 0.2 rad/s.
      pendingAngularDeltaV_ += torque * dt;
      break;
    case ForceMode::VelocityChange:
      pendingAngularDeltaV_ += torque;
      break;
  }
  hasPendingForces_ = true;
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& point, ForceMode mode) {
  // Both inputs are tested before anything is added, so a bad point does not leave the linear part
  // behind.
  if (!Check(*this, "the force", force) || !Check(*this, "the point", point)) return;
  // Also sets hasPendingForces_, which covers the torque added below.
  AddForce(force, mode);
  Vector3 arm = point - worldCenterOfMass();
  // An arm of (1, 0, 0) and a force of (0, 5, 0) give a torque of (0, 0, 5); a force through the
  // centre of mass gives none.
  Vector3 torque = glm::cross(arm, force);
  // The torque takes the force's mode: a force gives a torque, an impulse an angular impulse.
  switch (mode) {
    case ForceMode::Force:
      pendingTorque_ += torque;
      break;
    case ForceMode::Acceleration:
      // Scaled by mass because the matching linear force is too.
      pendingTorque_ += torque * mass;
      break;
    case ForceMode::Impulse:
      pendingAngularImpulse_ += torque;
      break;
    case ForceMode::VelocityChange:
      pendingAngularImpulse_ += torque * mass;
      break;
  }
}

// Leaves the Bullet body untouched; the request alone makes IsSleeping() return true from now on.
void Rigidbody::Sleep() { sleepRequest_ = 1; }

void Rigidbody::WakeUp() {
  // Replaces a sleep request that is still waiting.
  sleepRequest_ = 2;
  if (slot_ && slot_->inWorld) slot_->bt->activate(true);
}

bool Rigidbody::IsSleeping() const {
  if (sleepRequest_ == 1) return true;
  // A body that Bullet merely wants to deactivate still counts as awake.
  return slot_ && slot_->inWorld && slot_->dynamic && slot_->bt->getActivationState() == ISLAND_SLEEPING;
}

// Velocities, waiting forces and move targets are not registered as fields.
REGISTER_COMPONENT(Rigidbody) {
  t.Field("mass", &Rigidbody::mass);
  t.Field("drag", &Rigidbody::drag);
  t.Field("angularDrag", &Rigidbody::angularDrag);
  t.Field("useGravity", &Rigidbody::useGravity);
  t.Field("isKinematic", &Rigidbody::isKinematic);
  t.Field("constraints", &Rigidbody::constraints);
  t.Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
  t.Field("sleepThreshold", &Rigidbody::sleepThreshold);
  t.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
  t.Operation("Sleep", &Rigidbody::Sleep);
  t.Operation("WakeUp", &Rigidbody::WakeUp);
}
