/*
 * Caches the AudioSource on its own object and plays it whenever the OnGoingDown operation is
 * called; without a source the call is silent.
 */
#include "level/Steelpress.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"

REGISTER_COMPONENT(Steelpress) { t.Operation("OnGoingDown", &Steelpress::OnGoingDown); }

void Steelpress::Awake() {
  audioSource = GetComponent<AudioSource>();
  RequireReference(*this, "audioSource", audioSource);
}

void Steelpress::OnGoingDown() {
  if (audioSource) audioSource->Play();
}
