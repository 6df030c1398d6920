#pragma once
// Placed on the object that carries the scene's audio listener: when the object is made, it
// tells the sound service (and the mixer) that this listener stands for the player's ears.
// The last one made wins.

#include "platform/core/Component.h"

class GameEngineAudioSetAudioListener : public Component {
 public:
  void Awake() override;
};
