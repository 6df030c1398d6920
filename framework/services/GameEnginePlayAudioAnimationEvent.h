#pragma once
// Lets an animation play a sound at a given frame: its animation event calls
// PlayAudioAnimationEvent, which plays `audioClip` once on the sound service's UI source.

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

class GameEnginePlayAudioAnimationEvent : public Component {
 public:
  /// Set per placed object; nothing plays without it.
  std::shared_ptr<AudioClip> audioClip;

  void PlayAudioAnimationEvent();
};
