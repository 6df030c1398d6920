#pragma once
// A platform that slides in a straight line from where it was placed to its destination over
// `movementTime` seconds once a switch starts it, with a looping sound on the way.

#include "platform/core/Component.h"

#include <memory>

class AudioClip;
class AudioSource;

class Mover : public Component {
 public:
  Vector3 startPosition{0, 0, 0};
  Vector3 destinationPosition{0, 0, 0};
  float movementTime = 5;
  std::shared_ptr<AudioClip> clipDone;
  bool isTriggered = false;
  bool isFinished = false;
  Ref<AudioSource> audioSource;
  float timePassed = 0;

  /// Starts the slide; a mover runs once, so later calls do nothing.
  void OnTriggered();

  void Awake() override;
  void Update() override;
};
