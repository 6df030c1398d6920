#include "level/Bomb.h"

#include "framework/services/GameEngineAudio.h"
#include "level/Critter.h"
#include "level/Explodable.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/RequireReference.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

REGISTER_COMPONENT(Bomb) {
  t.Field("body", &Bomb::body);
  t.Field("templateExplosion", &Bomb::templateExplosion);
  t.Field("audioSource", &Bomb::audioSource);
  t.Field("collider", &Bomb::collider);
  t.Field("clipExplosion", &Bomb::clipExplosion);
  t.Operation("Arm", &Bomb::Arm);
  t.Operation("EnableCollider", &Bomb::EnableCollider);
  t.Operation("Detonate", &Bomb::Detonate);
}

void Bomb::Awake() {
  // A bomb that cannot fly, fizz or burst is not thrown: it switches itself off (and its
  // thrower walks on empty-handed).
  if (!RequireReferences(*this, "body", body, "templateExplosion", templateExplosion, "audioSource", audioSource,
                         "collider", collider, "clipExplosion", clipExplosion))
    widget()->SetActive(false);
}

void Bomb::Arm() {
  timeBeforeExplode = kFuseTime;
  isDetonated = false;
  isArmed = true;
  audioSource->Play();
}

void Bomb::EnableCollider(bool enable) {
  collider->SetEnabled(enable);
  body->isKinematic = !enable;
}

void Bomb::Kick(const Vector3& force) {
  body->AddForce(force, ForceMode::Force);
  // The bomb spins forward.
  float r = Random::Range(kKickSpinMin, kKickSpinMax);
  body->SetAngularVelocity(force.x > 0 ? Vector3(0, 0, -r) : Vector3(0, 0, r));
}

void Bomb::Update() {
  if (!isArmed || isDetonated) return;
  timeBeforeExplode -= Time::deltaTime();
  if (timeBeforeExplode <= 0) Detonate();
}

void Bomb::FixedUpdate() {
  prevSpeed = body->velocity();
  collisionCountInFrame = 0;
  lastCollisionObject.Reset();
}

void Bomb::OnCollisionEnter(const Collision& collision) {
  // Seam smoothing: rolling from one floor collider onto the next keeps 90 % of the speed
  // instead of bouncing off the edge.
  ++collisionCountInFrame;
  if (collision.contactCount() == 0) return;  // nothing to compare without a point
  const Vector3 p = collision.contacts.front().point;
  if (!collidedWithWall && collisionCountInFrame >= 2) {
    bool under = std::fabs(transform()->position().x - p.x) < kSeamUnderX;
    bool level = std::fabs(lastContactPoint.y - p.y) < kSeamLevelY;
    if (under && level) {
      if (collision.widget != lastCollisionObject.Get()) {
        Vector3 v = body->velocity();
        body->SetVelocity({kSeamSpeedKept * prevSpeed.x, v.y, 0});
      }
    } else {
      collidedWithWall = true;
    }
  }
  lastContactPoint = p;
  lastCollisionObject = collision.widget;
}

void Bomb::Detonate() {
  // 1. The fuse stops.
  audioSource->Stop();
  audioSource->loop = false;
  // 2. The bang.
  if (auto* audio = GameEngineAudio::Instance()) audio->PlayOneShot(clipExplosion, false, 1);
  // 3. Gone from view.
  widget()->SetActive(false);
  // 4. The effect.
  Vector3 at = transform()->position();
  Destroy(Instantiate(templateExplosion.Root(), at, Math::Identity()), kEffectLifetime);
  // 5. Breakable scenery within reach.
  Explodable::BurstAllNear(at, kBombAffectRadius);
  // 6. Critters within reach burst.
  for (Widget* w : Widget::FindGameObjectsWithTag("Critter"))
    if (glm::length(w->transform().position() - at) < kBombAffectRadius)
      if (auto* c = w->GetComponent<Critter>()) c->DoExplode();
  // 7. Cleared away later.
  Destroy(widget(), kRemoveDelay);
  isDetonated = true;
}
