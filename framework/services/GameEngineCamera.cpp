/*
 * Converts the design's vertical field of view into a horizontal one and back into the vertical
 * one for the current screen shape, then writes it to one camera or to all. VerticalFieldOfView is
 * pure arithmetic; VerticalFieldOfViewFor feeds it the design fields, and
 * UpdateCameraFOV_VerticalMinus adds the screen size, the logging and the cameras. Nothing here
 * runs by itself, so a caller has to ask again after each change of screen size.
 */
#include "framework/services/GameEngineCamera.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

#include <cmath>
#include <numbers>

REGISTER_COMPONENT(GameEngineCamera) {
  t.Field("designTimeVerticalFieldOfView", &GameEngineCamera::designTimeVerticalFieldOfView);
  t.Field("designTimeWidth", &GameEngineCamera::designTimeWidth);
  t.Field("designTimeHeight", &GameEngineCamera::designTimeHeight);
  t.Field("hFOVInRads", &GameEngineCamera::hFOVInRads);
}

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

const char* OrientationName(ScreenOrientation o) {
  switch (o) {
    case ScreenOrientation::Portrait:
      return "Portrait";
    case ScreenOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight:
      return "LandscapeRight";
    case ScreenOrientation::Unknown:
      break;
  }
  // Shared by Unknown and by values outside the enum.
  return "Unknown";
}

}  // namespace

float GameEngineCamera::VerticalFieldOfView(float designVerticalDegrees, int designWidth, int designHeight, int width,
                                            int height) {
  // 1. The design's horizontal field of view.
  const float designAspect = designHeight > 0 ? static_cast<float>(designWidth) / designHeight : 1.0f;
  const float horizontal = 2 * std::atan(designAspect * std::tan(designVerticalDegrees * kDegToRad / 2));
  // 2. The vertical field of view that keeps it on this screen.
  if (width <= 0 || height <= 0) return designVerticalDegrees;
  const float aspect = static_cast<float>(width) / height;
  // The visible width goes with the tangent of half the angle, so the tangent is divided, not the
  // angle: 1136 x 640 at 60 degrees is 91.4 degrees across, and on 1024 x 768 that takes 75.1
  // degrees vertically.
  return 2 * std::atan(std::tan(horizontal / 2) / aspect) / kDegToRad;
}

float GameEngineCamera::VerticalFieldOfViewFor(int width, int height) {
  const float designAspect = designTimeHeight > 0 ? static_cast<float>(designTimeWidth) / designTimeHeight : 1.0f;
  // The call below does not read this field; it works the angle out again from the design values.
  hFOVInRads = 2 * std::atan(designAspect * std::tan(designTimeVerticalFieldOfView * kDegToRad / 2));
  return VerticalFieldOfView(designTimeVerticalFieldOfView, designTimeWidth, designTimeHeight, width, height);
}

void GameEngineCamera::UpdateCameraFOV_VerticalMinus(Camera* camera) {
  const int w = Screen::width(), h = Screen::height();
  const float degrees = VerticalFieldOfViewFor(w, h);
  // 3. Say what changed.
  const float aspect = h > 0 ? static_cast<float>(w) / h : 0.0f;
  Log::Info("GameEngineCamera: Screen resolution change. Recomputing aspect ratio ({}) and field of view ({})", aspect,
            degrees);
  Log::Info("GameEngineCamera: Orientation {} w/h: {}/{}", OrientationName(Screen::orientation()), w, h);
  // 4. The camera asked for, or every camera.
  if (camera) {
    camera->fieldOfView = degrees;
    return;
  }
  for (Camera* c : Camera::allCameras()) c->fieldOfView = degrees;
}
