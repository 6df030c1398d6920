#pragma once
// Keeps the horizontal view of the design resolution on any screen shape: the level was laid
// out on a `designTimeWidth` x `designTimeHeight` screen seen with a vertical field of view
// of `designTimeVerticalFieldOfView`; on a screen of another shape the vertical field of view
// is chosen so that the same width of the world fills the screen (a narrower screen sees
// more above and below, a wider one less).
//
// A singleton (made from the template "GameEngineCamera" when there is one); callers ask it
// to fit a camera, or every camera, when the screen changes.

#include "framework/core/GameEngineSingleton.h"

#include <cstdint>

class Camera;

class GameEngineCamera : public GameEngineSingleton<GameEngineCamera> {
 public:
  static inline const TemplateAttribute templateAttribute{};

  // Fields in declared order.
  /// Vertical field of view on the design screen, degrees.
  float designTimeVerticalFieldOfView = 60;
  /// The design screen, pixels.
  std::int32_t designTimeWidth = 1136;
  std::int32_t designTimeHeight = 640;
  /// The horizontal field of view of the design screen, radians (set by each update).
  float hFOVInRads = 0;

  /// The vertical field of view, degrees, that shows the horizontal view of a design screen
  /// (`designWidth` x `designHeight` seen at `designVerticalDegrees`) on a screen of
  /// `width` x `height` pixels. An empty screen keeps the design's.
  static float VerticalFieldOfView(float designVerticalDegrees, int designWidth, int designHeight, int width,
                                   int height);
  /// The same for this design; also sets `hFOVInRads`.
  float VerticalFieldOfViewFor(int width, int height);
  /// Gives `camera` (or, with none, every camera in the scene) the vertical field of view
  /// for the current screen, and logs the change.
  void UpdateCameraFOV_VerticalMinus(Camera* camera);
};
