#include "level/Bomb.h"

#include "framework/services/GameEngineAudio.h"
#include "level/Critter.h"
#include "level/Explodable.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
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

void Bomb::Arm() {
  timeBeforeExplode = 3;
  isDetonated = false;
  isArmed = true;
  if (audioSource) audioSource->Play();
}

void Bomb::EnableCollider(bool enable) {
  if (collider) collider->SetEnabled(enable);
  if (body) body->isKinematic = !enable;
}

void Bomb::Kick(const Vector3& force) {
  if (!body) return;
  body->AddForce(force, ForceMode::Force);
  // The bomb spins forward.
  float r = Random::Range(10.0f, 50.0f);
  body->SetAngularVelocity(force.x > 0 ? Vector3(0, 0, -r) : Vector3(0, 0, r));
}

void Bomb::Update() {
  if (!isArmed || isDetonated) return;
  timeBeforeExplode -= Time::deltaTime();
  if (timeBeforeExplode <= 0) Detonate();
}

void Bomb::FixedUpdate() {
  prevSpeed = body ? body->velocity() : Vector3(0);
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
    bool under = std::fabs(transform()->position().x - p.x) < 0.175f;
    bool level = std::fabs(lastContactPoint.y - p.y) < 0.025f;
    if (under && level) {
      if (collision.widget != lastCollisionObject.Get() && body) {
        Vector3 v = body->velocity();
        body->SetVelocity({0.9f * prevSpeed.x, v.y, 0});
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
  if (audioSource) {
    audioSource->Stop();
    audioSource->loop = false;
  }
  // 2. The bang.
  if (auto* audio = GameEngineAudio::Instance()) audio->PlayOneShot(clipExplosion, false, 1);
  // 3. Gone from view.
  widget()->SetActive(false);
  // 4. The effect.
  Vector3 at = transform()->position();
  if (const Widget* tmpl = templateExplosion.Root()) Destroy(Instantiate(tmpl, at, Math::Identity()), 5);
  // 5. Breakable scenery within reach.
  for (Widget* w : Widget::FindGameObjectsWithTag("Explodable"))
    if (glm::length(w->transform().position() - at) < kBombAffectRadius)
      if (auto* e = w->GetComponent<Explodable>()) e->DoExplode();
  // 6. Critters within reach burst.
  for (Widget* w : Widget::FindGameObjectsWithTag("Critter"))
    if (glm::length(w->transform().position() - at) < kBombAffectRadius)
      if (auto* c = w->GetComponent<Critter>()) c->DoExplode();
  // 7. Cleared away later.
  Destroy(widget(), 2.5f);
  isDetonated = true;
}
