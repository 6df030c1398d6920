#pragma once
// Program-wide constants.

#include "framework/input/GameEngineFocusable.h"
#include "platform/core/Math.h"

struct Defs {
  /// Name of an optional configuration template; empty loads none.
  static constexpr const char* kGameConfigurationTemplate = "";
  /// Name of an optional analytics template; empty loads none.
  static constexpr const char* kGameEngineAnalyticsTemplate = "";
  /// Defaults of a focusable element's highlight.
  static constexpr float kGameEngineFocusDefaultFlashMin = GameEngineFocusable::kDefaultFlashMin;
  static constexpr float kGameEngineFocusDefaultFlashSpeed = GameEngineFocusable::kDefaultFlashSpeed;
  static constexpr float kGameEngineFocusDefaultFlashMultiplier = GameEngineFocusable::kDefaultFlashMultiplier;
  static constexpr Color kGameEngineFocusDefaultColorNormal = GameEngineFocusable::kDefaultColorNormal;
  static constexpr Color kGameEngineFocusDefaultColorFocus = GameEngineFocusable::kDefaultColorFocus;
};
