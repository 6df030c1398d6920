/*
 * Tracks a single critter by reference and funnels both ways of breaking, a touch by another
 * critter and the exit of the tracked one, into Explode.
 */
#include "level/TouchExploding.h"

#include "framework/services/GameEngineAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/physics/Collision.h"

REGISTER_COMPONENT(TouchExploding) {
  t.Field("templateExplosion", &TouchExploding::templateExplosion);
  t.Field("clipBreak", &TouchExploding::clipBreak);
  t.Operation("Explode", &TouchExploding::Explode);
}

void TouchExploding::Awake() {
  // A platform that cannot break visibly is not placed.
  if (!RequireReferences(*this, "templateExplosion", templateExplosion, "clipBreak", clipBreak))
    widget()->SetActive(false);
}

void TouchExploding::OnCollisionEnter(const Collision& collision) {
  Widget* other = collision.widget;
  if (!other || !other->CompareTag("Critter")) return;
  // Once stored, the first critter equals itself in the test below, so its own repeated contacts
  // do not break the platform.
  if (!firstTouchCritter) firstTouchCritter = other;
  if (firstTouchCritter.Get() != other) Explode();
}

void TouchExploding::OnCollisionExit(const Collision& collision) {
  if (collision.widget && collision.widget == firstTouchCritter.Get()) Explode();
}

void TouchExploding::Explode() {
  if (exploded_) return;
  exploded_ = true;
  // The effect is a separate object with its own lifetime, so it outlasts the platform destroyed
  // below.
  Destroy(Instantiate(templateExplosion.Root(), transform()->position(), Math::Identity()), kEffectLifetime);
  if (auto* audio = GameEngineAudio::Instance()) audio->PlayOneShot(clipBreak, false, 1);
  Destroy(widget());
}
