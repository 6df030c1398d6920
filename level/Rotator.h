#pragma once
// A decorative part that turns about its local z axis at `speed` degrees per second of game
// time: it stands still while the game is paused.

#include "platform/core/Component.h"

class Rotator : public Component {
 public:
  float speed = 10;

  void Update() override;
};
