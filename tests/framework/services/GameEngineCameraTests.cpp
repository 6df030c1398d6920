/*
 * Checks that the camera service keeps the horizontal view of the design by changing the vertical
 * field of view with the screen's shape, for one camera or for each of them, and that a separate
 * component switches on a camera's depth texture.
 */
#include "framework/services/GameEngineCamera.h"
#include "framework/services/GameEngineCameraEnableDepthBuffer.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using CameraTest = EngineTest;

TEST_F(CameraTest, TheDesignsHorizontalViewHoldsOnEveryScreenShape) {
  GameEngineCamera* design = GameEngineCamera::Instance();
  ASSERT_NE(design, nullptr);
  struct Case {
    int width, height;
    float vertical;
  };
  // The vertical angle is 2 * atan(tan(horizontal / 2) / aspect). For 1024 x 768 that is 2 *
  // atan(1.025 / 1.333), about 75.1 degrees.
  const Case cases[] = {{1136, 640, 60.0f}, {1920, 1080, 59.9f}, {1024, 768, 75.1f}, {2560, 1080, 46.76f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(design->VerticalFieldOfViewFor(c.width, c.height), c.vertical, 0.05f) << c.width << "x" << c.height;
    EXPECT_NEAR(design->hFOVInRads * 180 / std::numbers::pi_v<float>, 91.4f, 0.05f);
  }
  // A screen of no size keeps the design's view instead of dividing by zero.
  EXPECT_FLOAT_EQ(design->VerticalFieldOfViewFor(800, 0), 60.0f);
}

TEST_F(CameraTest, UpdateFitsTheCameraAskedForOrEveryCamera) {
  Screen::SetSize(1024, 768);
  Camera* a = Widget::Create("A")->AddComponent<Camera>();
  Camera* b = Widget::Create("B")->AddComponent<Camera>();
  GameEngineCamera::Instance()->UpdateCameraFOV_VerticalMinus(a);
  EXPECT_NEAR(a->fieldOfView, 75.1f, 0.05f);
  // The second camera keeps its default of 60, since a given camera is the only one fitted; null
  // below means both.
  EXPECT_FLOAT_EQ(b->fieldOfView, 60.0f);
  Screen::SetSize(1920, 1080);
  GameEngineCamera::Instance()->UpdateCameraFOV_VerticalMinus(nullptr);
  EXPECT_NEAR(a->fieldOfView, 59.9f, 0.05f);
  EXPECT_NEAR(b->fieldOfView, 59.9f, 0.05f);
}

TEST_F(CameraTest, TheDepthSwitchTurnsOnTheCamerasDepthTextureWhenItFirstRuns) {
  Widget* w = Widget::Create("Camera");
  Camera* camera = w->AddComponent<Camera>();
  w->AddComponent<GameEngineCameraEnableDepthBuffer>();
  EXPECT_FALSE(camera->HasDepthTexture());
  // Adding the component changes nothing yet; the switch happens in its first frame.
  env.Step();
  EXPECT_TRUE(camera->HasDepthTexture());
}

}  // namespace
