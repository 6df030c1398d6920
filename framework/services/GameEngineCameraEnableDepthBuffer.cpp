/*
 * Adds the depth flag to the mode bits of the camera on its own object at start, leaving the other
 * bits as they were; without a camera it does nothing.
 */
#include "framework/services/GameEngineCameraEnableDepthBuffer.h"

#include "platform/core/Widget.h"
#include "platform/render/Camera.h"

REGISTER_COMPONENT(GameEngineCameraEnableDepthBuffer) {}

void GameEngineCameraEnableDepthBuffer::Start() {
  Camera* camera = GetComponent<Camera>();
  if (camera && !camera->HasDepthTexture())
    camera->depthTextureMode = static_cast<DepthTextureMode>(static_cast<int>(camera->depthTextureMode) |
                                                             static_cast<int>(DepthTextureMode::Depth));
}
