#pragma once
// The game's title floating over the main menu: it sways around a point 250 canvas units from
// the left and 200 below the top of the screen, 50 units to either side and 40 up and down,
// and rocks by up to 20 degrees, on the seconds since the scene was loaded (so it moves on
// while a level is paused).

#include "platform/core/Component.h"

class MenuLogo : public Component {
 public:
  /// The point the logo sways around, screen pixels (bottom-left origin); set when it first runs.
  Vector3 orgPos{0, 0, 0};
  /// The scale factor of the canvas above the logo's parent; set when it first runs.
  float scaleFactor = 1;

  /// Where the logo stands `t` seconds after the scene was loaded, screen pixels.
  Vector3 PositionAt(float t) const;
  /// Its turn about the screen axis at `t`, degrees.
  static float AngleAt(float t);

  void Start() override;
  void Update() override;

 private:
  void Setup();
  void Place(float t);
  int setupWidth_ = 0, setupHeight_ = 0;
};
