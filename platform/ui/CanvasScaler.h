#pragma once
// Sets the scale factor of the canvas on its object, so one layout fits every screen.
// ScaleWithScreenSize: the screen compared with `referenceResolution`, blending the width and
// height ratios on a log scale by `matchWidthOrHeight` (0 width, 1 height), or taking the
// smaller (Expand) or larger (Shrink) ratio. ConstantPixelSize: `scaleFactor`.
// ConstantPhysicalSize: screen dots per inch over `defaultSpriteDPI`.

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/ui/UIBehaviour.h"

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

template <>
struct EnumNames<ScaleMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ScaleMode>> List() {
    return {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
            {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
            {"ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize}};
  }
};
template <>
struct EnumNames<ScreenMatchMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ScreenMatchMode>> List() {
    return {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
            {"Expand", ScreenMatchMode::Expand},
            {"Shrink", ScreenMatchMode::Shrink}};
  }
};

class CanvasScaler : public UIBehaviour {
 public:
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;
  float referencePixelsPerUnit = 100;
  float defaultSpriteDPI = 96;

  /// The scale factor for a screen of that size, pixels.
  float ComputeScaleFactor(float screenWidth, float screenHeight, float dpi) const;
  /// Applies it to the canvas (the UI system calls it every frame).
  void Handle();
};
