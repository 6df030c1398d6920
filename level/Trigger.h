#pragma once
// A switch: the first live critter that walks into its box starts the mechanisms of its
// target object (every component there with an OnTriggered operation). It fires once.

#include "platform/core/Component.h"

#include <memory>

class Animator;
class AudioClip;
class BoxCollider;

class Trigger : public Component {
 public:
  Ref<BoxCollider> triggerCollider;
  Ref<Widget> triggeredObject;
  Ref<Animator> animator;
  std::shared_ptr<AudioClip> clipSwitch;
  bool isTriggered = false;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;
};
