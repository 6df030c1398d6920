#pragma once
// The critters of the menu backdrop. It draws the time of the first critter's appearance when
// it starts; the figures themselves stand in the scene.

#include "platform/core/Component.h"

#include <cstdint>

class MenuCritters : public Component {
 public:
  /// Template of a menu critter.
  TemplateRef critterTemplate;
  /// Seconds until the next critter would come, drawn when the component starts.
  float nextSpawn = 0;
  /// Range of that time, seconds.
  float minSpawn = 1;
  float maxSpawn = 5;
  std::int32_t crittersMax = 0;
  std::int32_t crittersActive = 0;

  void Start() override;
};
