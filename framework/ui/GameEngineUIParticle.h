#pragma once
// One particle of a UI particle effect: a UI object moved, turned and scaled every frame
// until it falls below `destroyPositionY` (world y, screen pixels for a screen canvas) or,
// with `destroyOnZeroScale`, shrinks to nothing; then the object is destroyed.
//
// Speeds and changes are per frame at 60 frames per second, scaled by the frame time; the
// turn is per frame as it stands.

#include "platform/core/Math.h"
#include "platform/core/Object.h"

class Widget;

struct GameEngineUIParticle {
  /// The UI object it moves; null once destroyed.
  Ref<Widget> widget;
  /// World units per frame.
  Vector3 speed{0};
  /// Degrees per frame about x, y and z.
  Vector3 rotation{0};
  /// Added to the vertical speed per frame.
  float gravity = 0;
  /// Not read.
  float scaleMod = 0;
  /// Added to the local x and y scale per frame.
  Vector2 scaleChange{0};
  bool destroyOnZeroScale = false;
  float destroyPositionY = -1;

  /// Advances the particle by `t` seconds.
  void Tick(float t);
};
