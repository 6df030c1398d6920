#pragma once
// A swinging weight that sounds when it hits a critter. The swing itself comes from its body or
// its animation.

#include "platform/core/Component.h"

class AudioSource;

class Pendulum : public Component {
 public:
  Ref<AudioSource> audioSource;

  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;
};
