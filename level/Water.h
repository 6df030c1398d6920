#pragma once
// A body of water: a critter falling into it throws up a splash just above its surface. The
// water does not harm the critter by itself; a "Finish" collider below the surface does that.

#include "platform/core/Component.h"

class BoxCollider;
class Game;

class Water : public Component {
 public:
  /// Lift of the splash above the water's surface, in units.
  static constexpr float kSplashLift = 0.03f;

  /// Its own trigger box, or the one it adds when it has none.
  Ref<BoxCollider> boxCollider;

  /// The height at which splashes appear: the top of the box as it stands in the world.
  float SplashHeight() const;

  void Start() override;
  void OnTriggerEnter(Collider* other) override;

 private:
  Game* game_ = nullptr;
};
