#pragma once
// A range of floats from which a random value is drawn (spawn delays, volumes). Scene files
// write it as {"rangeStart": 1, "rangeEnd": 5}.

#include "framework/core/RecordCodec.h"

class GameEngineMinMaxRange {
 public:
  float rangeStart = 0;
  float rangeEnd = 0;

  GameEngineMinMaxRange() = default;
  GameEngineMinMaxRange(float min, float max) : rangeStart(min), rangeEnd(max) {}

  /// A uniform random value between rangeStart and rangeEnd, both included.
  float GetRandomValue() const;

  bool operator==(const GameEngineMinMaxRange&) const = default;
};

template <>
struct RecordFields<GameEngineMinMaxRange> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    v("rangeStart", &GameEngineMinMaxRange::rangeStart);
    v("rangeEnd", &GameEngineMinMaxRange::rangeEnd);
  }
};
