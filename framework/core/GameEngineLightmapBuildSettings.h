#pragma once
// A build-tooling setting kept with the content: the size lightmaps are scaled to after a
// build, on the template object "GameEngineLightmapBuildSettings". Nothing reads it at run
// time.

#include "platform/core/Component.h"

#include <cstdint>

class GameEngineLightmapBuildSettings : public Component {
 public:
  /// Pixels along each side.
  std::int32_t lightmapPostBuildSize = 512;
};
