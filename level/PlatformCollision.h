#pragma once
// A one-way platform: keeps only the faces of its mesh collider that look up (or, with
// `topCollision` off, down), so critters pass through from the other side.

#include "platform/core/Component.h"

class PlatformCollision : public Component {
 public:
  bool topCollision = true;
  /// Widest tilt of a face that is kept, in radians (45 keeps faces up to about 58° from level).
  float maxAngle = 45;

  void Start() override;
};
