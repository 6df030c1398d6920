/*
 * Spins the blade every frame and sounds when a critter hits it; Update advances the timer that
 * OnCollisionEnter checks and resets, which spaces the sounds out.
 */
#include "level/Sawblade.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

REGISTER_COMPONENT(Sawblade) { t.Field("bladedAudio", &Sawblade::bladedAudio); }

void Sawblade::Update() {
  rotator = {0, 0, kSpinSpeed * Time::deltaTime()};
  transform()->Rotate(rotator);
  timeSinceLastBladedSound += Time::deltaTime();
}

void Sawblade::OnCollisionEnter(const Collision& collision) {
  Widget* other = collision.collider ? collision.collider->widget() : collision.widget;
  // Other objects return before the reset, so they never delay a critter's sound.
  if (timeSinceLastBladedSound <= kSoundInterval || !other || !other->CompareTag("Critter")) return;
  if (bladedAudio) bladedAudio->Play();
  timeSinceLastBladedSound = 0;
}
