#pragma once
// A flap that swings open about its local z axis by `rotateBy` degrees once a switch starts it,
// and stops exactly at its open angle.

#include "platform/core/Component.h"

class AudioSource;

class TrapDoor : public Component {
 public:
  float rotateBy = -90;
  float rotateSpeed = 360;
  bool isTriggered = false;
  bool isFinished = false;
  float rotationDone = 0;
  Vector3 rotator{0, 0, 0};
  Vector3 destinationRotation{0, 0, 0};
  Ref<AudioSource> audioSource;

  /// Starts the swing; a door opens once, so later calls do nothing.
  void OnTriggered();

  void Awake() override;
  void Start() override;
  void Update() override;
};
