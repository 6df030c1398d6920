#pragma once
// Breakable scenery (tagged "Explodable"): bursts when an explosion is near.

#include "platform/core/Component.h"

class Explodable : public Component {
 public:
  /// The effect sits this far above the object, world units, and lasts this long, seconds.
  static constexpr float kEffectHeight = 1;
  static constexpr float kEffectLifetime = 5;

  TemplateRef templateExplosion;
  bool exploded = false;

  void DoExplode();
  /// Every active object tagged "Explodable" less than `radius` (world units) from `centre`
  /// bursts, when it has an Explodable. The one way explosions break scenery.
  static void BurstAllNear(const Vector3& centre, float radius);

  void Awake() override;
};
