#pragma once
// Breakable scenery (tagged "Explodable"): bursts when an explosion is near.

#include "platform/core/Component.h"

class Explodable : public Component {
 public:
  TemplateRef templateExplosion;
  bool exploded = false;

  void DoExplode();
};
