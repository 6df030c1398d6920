#pragma once
// A steel press. Its stroke is its own animation; the animation's event "OnGoingDown" sounds
// the press as it comes down. The crushing is the "Finish" tag on its collider.

#include "platform/core/Component.h"

class AudioSource;

class Steelpress : public Component {
 public:
  Ref<AudioSource> audioSource;

  /// Animation event: the press starts down.
  void OnGoingDown();

  void Awake() override;
};
