/*
 * Passes the master volume and each listener's enabling and disabling on to the audio system;
 * without a system the volume reads 1 and the other calls do nothing.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"

#include <algorithm>

REGISTER_COMPONENT(AudioListener) {}

float AudioListener::volume() {
  AudioSystem* s = AudioSystem::Get();
  return s ? s->masterVolume() : 1.0f;
}

void AudioListener::SetVolume(float v) {
  if (AudioSystem* s = AudioSystem::Get()) s->SetMasterVolume(v);
}

void AudioListener::OnEnable() {
  if (AudioSystem* s = AudioSystem::Get()) s->ListenerEnabled(this, true);
}

void AudioListener::OnDisable() {
  if (AudioSystem* s = AudioSystem::Get()) s->ListenerEnabled(this, false);
}
