#pragma once
// A zone that changes the critters walking into it: the directions they may turn to and
// whether they cast their shadow.

#include "level/Critter.h"
#include "platform/core/Component.h"

class TurnModifier : public Component {
 public:
  AllowedWalkDirection allowedWalkDirections = AllowedWalkDirection::Both;
  bool allowShadows = true;

  void OnTriggerEnter(Collider* other) override;
};
