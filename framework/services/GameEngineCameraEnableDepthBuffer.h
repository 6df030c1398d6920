#pragma once
// Switches on the depth texture of the camera on its object when it first runs (for effects
// that read the scene's depth).

#include "platform/core/Component.h"

class GameEngineCameraEnableDepthBuffer : public Component {
 public:
  void Start() override;
};
