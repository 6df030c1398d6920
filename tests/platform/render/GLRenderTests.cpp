// Draws with OpenGL through SDL's offscreen driver (EGL + llvmpipe) and checks pixels.
#include "platform/core/Widget.h"
#include "platform/files/Paths.h"
#include "platform/input/Input.h"
#include "platform/os/Window.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class GLRenderTest : public EngineTest {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions wo;
    wo.width = 320;
    wo.height = 180;
    wo.vsync = false;
    std::string error;
    auto w = GameWindow::Open(engine(), wo, error);
    if (!w) GTEST_SKIP() << "no offscreen GL here: " << error;
    engine().AddSystem(std::move(w));
  }
  const CapturedImage& Shoot() {
    EXPECT_TRUE(RenderSystem::Get()->RequestCapture());
    env.Step();
    return RenderSystem::Get()->capture();
  }
};

const char* kScene = R"({
  "settings": {"ambient": [0.3, 0.3, 0.3], "skyTop": [0, 0, 1], "skyHorizon": [0, 1, 0], "skyBottom": [1, 0, 0]},
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "fieldOfView": 40}]},
    {"name": "Sun", "rotation": [30, 20, 0], "components": [{"type": "Light", "shadows": "None"}]},
    {"name": "Box", "position": [-1.5, 0, 0], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["Red"]}]},
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Patch", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [40, 30]},
                                        {"type": "Image", "color": [1, 1, 0, 1]}, {"type": "Button"}]}]}
  ]
})";

TEST_F(GLRenderTest, TheSkyTheLitBoxAndTheUiShowInThePixels) {
  env.WriteContent("materials/Red.json", R"({"color": [1, 0, 0]})");
  env.LoadSceneText("Gl", kScene);
  const CapturedImage& img = Shoot();
  ASSERT_EQ(img.width, 320);
  ASSERT_EQ(img.height, 180);
  // Sky: blue towards the top, reddish towards the bottom, green near the middle.
  Color top = img.At(300, 178), bottom = img.At(300, 1), mid = img.At(300, 90);
  EXPECT_GT(top.b, 0.4f);
  EXPECT_GT(top.b, top.r + 0.3f);
  EXPECT_GT(bottom.r, 0.4f);
  EXPECT_GT(bottom.r, bottom.b + 0.3f);
  EXPECT_GT(mid.g, 0.8f);
  // The box left of the centre: red, lit (brighter than ambient alone), with no blue or green.
  Vector3 sp = Camera::main()->WorldToScreenPoint({-1.5f, 0, 0});
  Color box = img.At(static_cast<int>(sp.x), static_cast<int>(sp.y));
  EXPECT_GT(box.r, 0.35f);
  EXPECT_LT(box.g, 0.1f);
  EXPECT_LT(box.b, 0.1f);
  // The UI patch in the bottom-right corner, drawn over the sky.
  Color patch = img.At(310, 10);
  EXPECT_GT(patch.r, 0.95f);
  EXPECT_GT(patch.g, 0.95f);
  EXPECT_LT(patch.b, 0.05f);
}

TEST_F(GLRenderTest, ButtonTintsShowAndRenderScaleAndAntiAliasingStillFillTheScreen) {
  env.WriteContent("materials/Red.json", R"({"color": [1, 0, 0]})");
  env.LoadSceneText("Gl", kScene);
  auto* b = Widget::Find("Canvas/Patch")->GetComponent<Button>();
  b->colors.fadeDuration = 0;
  b->colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
  Input::InjectPointer(true, 300, 10);
  env.Step();
  Color pressed = Shoot().At(310, 10);
  EXPECT_NEAR(pressed.r, 0.5f, 0.03f);
  Input::InjectPointer(false, 300, 10);
  QualitySettings::Current().renderScale = 0.5f;
  QualitySettings::Current().antiAliasing = 4;
  const CapturedImage& img = Shoot();
  QualitySettings::Current() = QualitySettings::Preset(2);
  EXPECT_GT(img.At(300, 178).b, 0.4f);
  Vector3 sp = Camera::main()->WorldToScreenPoint({-1.5f, 0, 0});
  EXPECT_GT(img.At(static_cast<int>(sp.x), static_cast<int>(sp.y)).r, 0.35f);
}

TEST_F(GLRenderTest, ShadowsDarkenTheGroundUnderABox) {
  env.WriteContent("materials/Grey.json", R"({"color": [0.8, 0.8, 0.8]})");
  env.LoadSceneText("Shadow", R"({"settings": {"ambient": [0.2, 0.2, 0.2]}, "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -6], "rotation": [45, 0, 0], "components": [{"type": "Camera"}]},
    {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "shadows": "Hard", "shadowStrength": 1}]},
    {"name": "Ground", "position": [0, -0.5, 0], "scale": [20, 1, 20], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["Grey"]}]},
    {"name": "Box", "position": [0, 2, 0], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["Grey"]}]}]})");
  const CapturedImage& img = Shoot();
  Vector3 under = Camera::main()->WorldToScreenPoint({0, 0, 0});
  Vector3 beside = Camera::main()->WorldToScreenPoint({3, 0, 0});
  float dark = img.At(static_cast<int>(under.x), static_cast<int>(under.y)).r;
  float lit = img.At(static_cast<int>(beside.x), static_cast<int>(beside.y)).r;
  EXPECT_LT(dark, lit * 0.5f) << "under " << dark << " beside " << lit;
}

TEST_F(GLRenderTest, F12WritesAScreenshotIntoThePersistentDataFolder) {
  env.LoadSceneText(
      "Empty", R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
  Input::InjectKey("F12");
  env.Step(2);
  int pngs = 0;
  for (auto& e : std::filesystem::directory_iterator(Paths::PersistentData())) pngs += e.path().extension() == ".png";
  EXPECT_EQ(pngs, 1);
}

}  // namespace

TEST_F(GLRenderTest, TheWindowTellsTheDisplaysOwnMode) {
  const Resolution display = Screen::currentResolution();
  EXPECT_GT(display.width, 0);
  EXPECT_GT(display.height, 0);
  EXPECT_GT(display.refreshRate, 0);
  EXPECT_EQ(Screen::width(), 320);  // the window's size is its own
}
