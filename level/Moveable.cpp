#include "level/Moveable.h"

#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/core/Time.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

REGISTER_COMPONENT(Moveable) {
  t.Field("limitRotationZ", &Moveable::limitRotationZ);
  t.Field("dragX", &Moveable::dragX);
}

namespace {
constexpr float kMaxTiltZ = 1.5f;
}

void Moveable::Awake() {
  body = GetComponent<Rigidbody>();
  RequireReference(*this, "body", body);
}

void Moveable::OnCollisionEnter(const Collision&) { timeSinceLastCritterTouch = 0; }

void Moveable::Update() {
  timeSinceLastCritterTouch += Time::deltaTime();
  // 1. Keep it upright: the tilt about z, as a signed angle, stays within the limit.
  if (limitRotationZ) {
    Vector3 euler = transform()->eulerAngles();
    const float z = euler.z > 180 ? euler.z - 360 : euler.z;
    if (std::abs(z) > kMaxTiltZ) {
      euler.z = z < 0 ? -kMaxTiltZ : kMaxTiltZ;
      const Quaternion upright = Math::Euler(euler);
      transform()->SetRotation(upright);
      if (body) body->SetRotation(upright);
    }
  }
  // 2. Brake a slow slide a moment after the last push.
  if (dragX && body && timeSinceLastCritterTouch > 0.1f && timeSinceLastCritterTouch < 0.5f) {
    Vector3 v = body->velocity();
    if (std::abs(v.x) < 0.5f) {
      v.x *= 0.25f;
      body->SetVelocity(v);
    }
  }
}
