#pragma once
// Keeps the whole level in view whatever the shape of the window. A level is laid out for
// the design screen (GameEngineCamera's, 16:9) at the camera's own vertical field of view. On
// a narrower screen (4:3) the camera widens its vertical field of view so the design's width
// of the level still fills the screen; on a wider one (21:9) it keeps the design's vertical
// view, so the level's full height stays and more shows at the sides.
//
// Fitted when it starts and whenever the screen changes size or orientation.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Camera;

class LevelCamera : public Component {
 public:
  /// The vertical field of view, degrees, the level was laid out with on the design screen;
  /// 0 takes the camera's own when it starts.
  float designFieldOfView = 0;

  /// The vertical field of view for a screen of `width` x `height` pixels.
  float FieldOfViewFor(int width, int height) const;
  /// Gives the camera the field of view for the current screen.
  void Fit();

  void Awake() override;
  void Start() override;

 private:
  Ref<Camera> camera_;
};
