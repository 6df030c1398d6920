#pragma once
// A default quality for one kind of device: the graphics level and the resolution step. The
// quality service's template holds one per device kind.

#include "framework/core/RecordCodec.h"
#include "framework/services/QualityLevel.h"

struct GameEngineQualitySetting {
  QualityLevel qualityLevel = QualityLevel::High;
  QualityResolution qualityResolution = QualityResolution::High;
  bool operator==(const GameEngineQualitySetting&) const = default;
};

template <>
struct RecordFields<GameEngineQualitySetting> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    v("qualityLevel", &GameEngineQualitySetting::qualityLevel);
    v("qualityResolution", &GameEngineQualitySetting::qualityResolution);
  }
};
