/*
 * Plays the object's own AudioSource, found in Awake, when a collision begins with something
 * tagged "Critter"; without a source the hit stays silent.
 */
#include "level/Pendulum.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/physics/Collision.h"

REGISTER_COMPONENT(Pendulum) {}

void Pendulum::Awake() {
  audioSource = GetComponent<AudioSource>();
  RequireReference(*this, "audioSource", audioSource);
}

void Pendulum::OnCollisionEnter(const Collision& collision) {
  if (!collision.widget || !collision.widget->CompareTag("Critter")) return;
  if (audioSource) audioSource->Play();
}
