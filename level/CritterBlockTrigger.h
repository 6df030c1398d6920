#pragma once
// The trigger of a blocking critter: critters walking into it from either side turn back.

#include "platform/core/Component.h"

class Collider;

class CritterBlockTrigger : public Component {
 public:
  /// The trigger collider itself, taken when created.
  Ref<Collider> collider;

  void Awake() override;
  void OnTriggerEnter(Collider* other) override;
};
