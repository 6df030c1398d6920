/*
 * The animation event hands the clip to the shared sound service, and stays silent when either the
 * clip or the service is missing.
 */
#include "framework/services/GameEnginePlayAudioAnimationEvent.h"

#include "framework/services/GameEngineAudio.h"

REGISTER_COMPONENT(GameEnginePlayAudioAnimationEvent) {
  t.Field("audioClip", &GameEnginePlayAudioAnimationEvent::audioClip);
  t.Operation("PlayAudioAnimationEvent", &GameEnginePlayAudioAnimationEvent::PlayAudioAnimationEvent);
}

void GameEnginePlayAudioAnimationEvent::PlayAudioAnimationEvent() {
  if (!audioClip) return;
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->PlayOneShot(audioClip, true, 1);
}
