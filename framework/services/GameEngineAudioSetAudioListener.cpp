/*
 * On awaking, looks up the listener on its own object and passes it on, skipping the sound service
 * or the mixer when absent.
 */
#include "framework/services/GameEngineAudioSetAudioListener.h"

#include "framework/services/GameEngineAudio.h"
#include "platform/audio/AudioSystem.h"

REGISTER_COMPONENT(GameEngineAudioSetAudioListener) {}

void GameEngineAudioSetAudioListener::Awake() {
  AudioListener* listener = GetComponent<AudioListener>();
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->audioListener = listener;
  if (AudioSystem* system = AudioSystem::Get()) system->SetListener(listener);
}
