/*
 * Fits a camera's vertical field of view to the screen, at start and again on each screen change.
 * Awake settles the design angle, FieldOfViewFor works out the angle for a size, and Fit writes
 * it.
 */
#include "level/LevelCamera.h"

#include "framework/core/GameEngine.h"
#include "framework/services/GameEngineCamera.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

#include <algorithm>

REGISTER_COMPONENT(LevelCamera) {
  t.Field("designFieldOfView", &LevelCamera::designFieldOfView);
  t.Operation("Fit", &LevelCamera::Fit);
}

void LevelCamera::Awake() {
  camera_ = GetComponent<Camera>();
  // Read here, before the first Fit overwrites the camera's angle; later it could be a fitted
  // value.
  if (camera_ && designFieldOfView <= 0) designFieldOfView = camera_->fieldOfView;
}

void LevelCamera::Start() {
  Fit();
  GameEngine::screenPropertiesChanged.Subscribe([this] { Fit(); }, this);
}

float LevelCamera::FieldOfViewFor(int width, int height) const {
  const GameEngineCamera* design = GameEngineCamera::Instance();
  if (!design) return designFieldOfView;
  // The design's width held on this screen; never narrower than the design's own height.
  const float holdWidth = GameEngineCamera::VerticalFieldOfView(designFieldOfView, design->designTimeWidth,
                                                                design->designTimeHeight, width, height);
  // A 60 degree design at 16:9 needs about 75 degrees to hold its width on 4:3, so 75 wins.
  return std::max(designFieldOfView, holdWidth);
}

void LevelCamera::Fit() {
  if (Camera* c = camera_.Get()) c->fieldOfView = FieldOfViewFor(Screen::width(), Screen::height());
}
