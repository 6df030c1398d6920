#pragma once
// The quality service's enumerations: the graphics level (the renderer's presets 0, 1, 2),
// the render resolution step (half, three quarters or all of the native resolution) and the
// frame-rate policy.

#include "platform/core/FieldCodec.h"

#include <cstdint>

enum class QualityLevel : std::int32_t { Low = 0, Medium = 1, High = 2 };
enum class QualityResolution : std::int32_t { Low = 0, Medium = 1, High = 2 };
enum class PerformanceMode : std::int32_t { FullPerformance = 0, SaveBattery = 1, SaveBatteryMenuOnly = 2 };

template <>
struct EnumNames<QualityLevel> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, QualityLevel>> List() {
    return {{"Low", QualityLevel::Low}, {"Medium", QualityLevel::Medium}, {"High", QualityLevel::High}};
  }
};
template <>
struct EnumNames<QualityResolution> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, QualityResolution>> List() {
    return {{"Low", QualityResolution::Low}, {"Medium", QualityResolution::Medium}, {"High", QualityResolution::High}};
  }
};
template <>
struct EnumNames<PerformanceMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, PerformanceMode>> List() {
    return {{"FullPerformance", PerformanceMode::FullPerformance},
            {"SaveBattery", PerformanceMode::SaveBattery},
            {"SaveBatteryMenuOnly", PerformanceMode::SaveBatteryMenuOnly}};
  }
};
