#pragma once
// A box the critters push by walking into it (they do not turn at objects tagged "Moveable").
// It can be kept from tipping over, and comes to rest soon after the pushing stops.

#include "platform/core/Component.h"

class Rigidbody;

class Moveable : public Component {
 public:
  /// Keep the tilt about z within ±1.5°.
  bool limitRotationZ = false;
  /// Brake a slow slide shortly after the last touch.
  bool dragX = false;
  Ref<Rigidbody> body;
  float timeSinceLastCritterTouch = 0;

  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
};
