#pragma once
// The game's own part of a build configuration. This game keeps nothing there yet.

#include "framework/core/RecordCodec.h"

struct GameConfiguration {
  bool dummy = false;
};

template <>
struct RecordFields<GameConfiguration> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    v("dummy", &GameConfiguration::dummy);
  }
};
