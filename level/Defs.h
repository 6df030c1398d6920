#pragma once
// Program-wide constants.

#include "platform/core/Math.h"

struct Defs {
  /// Name of an optional configuration template; empty loads none.
  static constexpr const char* kGameConfigurationTemplate = "";
  /// Name of an optional analytics template; empty loads none.
  static constexpr const char* kGameEngineAnalyticsTemplate = "";
  /// Defaults of a focusable element's highlight.
  static constexpr float kGameEngineFocusDefaultFlashMin = 0.3f;
  static constexpr float kGameEngineFocusDefaultFlashSpeed = 6.0f;
  static constexpr float kGameEngineFocusDefaultFlashMultiplier = 0.3f;
  static constexpr Color kGameEngineFocusDefaultColorNormal{1, 1, 1, 1};
  static constexpr Color kGameEngineFocusDefaultColorFocus{1, 0, 0, 1};
};
