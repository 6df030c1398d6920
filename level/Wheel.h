#pragma once
// A decorative wheel that turns about its local z axis by a fixed step each frame, also while the
// game is paused.

#include "platform/core/Component.h"

class Wheel : public Component {
 public:
  /// Degrees per frame.
  float rotationSpeed = 1;

  void Update() override;
};
