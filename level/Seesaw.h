#pragma once
// A seesaw held still until the first critter steps into its zone: then its body is let loose
// to tip under the critters' weight, and that critter stops pushing sideways when blocked.

#include "platform/core/Component.h"

class Rigidbody;

class Seesaw : public Component {
 public:
  Ref<Rigidbody> body;

  void Awake() override;
  void OnTriggerEnter(Collider* other) override;
};
