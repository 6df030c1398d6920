// Draws with OpenGL through SDL's offscreen driver (EGL + llvmpipe) and checks pixels.
#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/Widget.h"
#include "platform/files/Paths.h"
#include "platform/input/Input.h"
#include "platform/os/Window.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// Skinned figures of one mesh draw together, each with its own bones: 40 squares skinned by
// the last of 32 bones (so each needs a full block of 32 matrices, and the bone block holds
// at most 1024 of them: the later figures fall into a second block).
TEST_F(GLRenderTest, SkinnedFiguresOfOneMeshEachShowAtTheirOwnBones) {
  env.WriteContent("materials/White.json", R"({"shader": "Unlit", "color": [1, 1, 1], "doubleSided": true})");
  std::string poses, weights;
  for (int i = 0; i < 32; ++i) poses += std::string(i ? ", " : "") + R"({"position": [0, 0, 0]})";
  env.WriteContent("meshes/Square.json",
                   R"({"vertices": [[-0.2, -0.2, 0], [0.2, -0.2, 0], [0.2, 0.2, 0], [-0.2, 0.2, 0]],
      "subMeshes": [[0, 1, 2, 0, 2, 3]], "bindPoses": [)" +
                       poses + R"(], "boneWeights": [[31, 1], [31, 1], [31, 1], [31, 1]]})");
  std::string objects = R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
      "components": [{"type": "Camera", "fieldOfView": 40, "clearFlags": 2, "backgroundColor": [0, 0, 0, 1]}]})";
  std::vector<Vector3> places;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "F" + std::to_string(i);
    std::string bones;
    for (int b = 0; b < 32; ++b) bones += std::string(b ? ", " : "") + R"({"ref": ")" + name + R"(/Bone"})";
    // The figure's object stays at the origin; only its bone says where it is.
    const Vector3 at(-4.9f + 1.4f * static_cast<float>(i % 8), -2.8f + 1.4f * static_cast<float>(i / 8), 0);
    places.push_back(at);
    objects += R"(, {"name": ")" + name + R"(", "components": [{"type": "SkinnedMeshRenderer", "sharedMesh": "Square",
        "materials": ["White"], "bones": [)" +
               bones + R"(]}], "children": [{"name": "Bone", "position": [)" + std::to_string(at.x) + ", " +
               std::to_string(at.y) + R"(, 0]}]})";
  }
  env.LoadSceneText("Figures", R"({"objects": [)" + objects + "]}");
  const CapturedImage& img = Shoot();
  for (size_t i = 0; i < places.size(); ++i) {
    Vector3 sp = Camera::main()->WorldToScreenPoint(places[i]);
    EXPECT_GT(img.At(static_cast<int>(sp.x), static_cast<int>(sp.y)).r, 0.9f) << "figure " << i << " missing";
    Vector3 gap = Camera::main()->WorldToScreenPoint(places[i] + Vector3(0.7f, 0.7f, 0));
    EXPECT_LT(img.At(static_cast<int>(gap.x), static_cast<int>(gap.y)).r, 0.1f) << "beside figure " << i;
  }
  EXPECT_LE(RenderSystem::Get()->drawCalls(), 3) << "figures of one mesh draw together";
}

// Each mesh is skinned by a program that reads only as many bones as its vertices follow: a
// square whose vertices name an unweighted bone before their bone, one that follows two bones
// half and half, and one that follows three, drawn where skinning on the CPU puts them.
TEST_F(GLRenderTest, SkinnedVerticesShowWhereTheirWeightedBonesPutThem) {
  env.WriteContent("materials/White.json", R"({"shader": "Unlit", "color": [1, 1, 1], "doubleSided": true})");
  struct Case {
    const char* name;
    const char* weights;  // of each corner
  };
  const Case cases[] = {
      {"Second", "[0, 0, 1, 1]"},
      {"Halves", "[0, 0.5, 1, 0.5]"},
      {"Thirds", "[2, 0.25, 0, 0.25, 1, 0.5]"},
  };
  std::string objects = R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
      "components": [{"type": "Camera", "fieldOfView": 40, "clearFlags": 2, "backgroundColor": [0, 0, 0, 1]}]})";
  float y = 1.5f;
  for (const Case& c : cases) {
    const std::string w = c.weights;
    env.WriteContent(std::string("meshes/") + c.name + ".json",
                     R"({"vertices": [[-0.2, -0.2, 0], [0.2, -0.2, 0], [0.2, 0.2, 0], [-0.2, 0.2, 0]],
        "subMeshes": [[0, 1, 2, 0, 2, 3]],
        "bindPoses": [{"position": [0, 0, 0]}, {"position": [0, 0, 0]}, {"position": [0, 0, 0]}],
        "boneWeights": [)" +
                         w + ", " + w + ", " + w + ", " + w + "]}");
    // Bones 0, 1 and 2 at x -3, 3 and 0.
    objects += std::string(R"(, {"name": ")") + c.name + R"(", "position": [0, )" + std::to_string(y) +
               R"(, 0], "components": [{"type": "SkinnedMeshRenderer", "sharedMesh": ")" + c.name +
               R"(", "materials": ["White"], "bones": [{"ref": ")" + c.name + R"(/A"}, {"ref": ")" + c.name +
               R"(/B"}, {"ref": ")" + c.name + R"(/C"}]}], "children": [{"name": "A", "position": [-3, 0, 0]},
               {"name": "B", "position": [3, 0, 0]}, {"name": "C", "position": [0, 0, 0]}]})";
    y -= 1.5f;
  }
  env.LoadSceneText("Weights", R"({"objects": [)" + objects + "]}");
  const CapturedImage& img = Shoot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* r = Widget::Find(c.name)->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr);
    const std::vector<Vector3>& v = r->SkinnedVertices();
    ASSERT_EQ(v.size(), 4u);
    const Vector3 centre = (v[0] + v[2]) * 0.5f;
    const Vector3 sp = Camera::main()->WorldToScreenPoint(centre);
    EXPECT_GT(img.At(static_cast<int>(sp.x), static_cast<int>(sp.y)).r, 0.9f) << "missing at x " << centre.x;
    // Nothing where one bone alone would put the square.
    for (float x : {-3.0f, 3.0f, 0.0f}) {
      if (std::fabs(x - centre.x) < 0.5f) continue;
      const Vector3 other = Camera::main()->WorldToScreenPoint(Vector3(x, centre.y, 0));
      EXPECT_LT(img.At(static_cast<int>(other.x), static_cast<int>(other.y)).r, 0.1f) << "drawn at x " << x;
    }
  }
}

// A faded-out full-screen image (a flash, a shade) costs the software rasterizer a whole screen
// of blending for nothing: it is left out, and drawn again once it shows.
TEST_F(GLRenderTest, AFullyTransparentImageIsNotDrawnUntilItShows) {
  env.LoadSceneText("Shade", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "clearFlags": 2, "backgroundColor": [0, 0, 0, 1]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Shade", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                       {"type": "Image", "color": [1, 1, 1, 0]}]}]}]})");
  EXPECT_LT(Shoot().At(160, 90).r, 0.05f);
  EXPECT_EQ(RenderSystem::Get()->drawCalls(), 0);
  Widget::Find("Canvas/Shade")->GetComponent<Image>()->color = Color(1, 1, 1, 1);
  EXPECT_GT(Shoot().At(160, 90).r, 0.95f);
  EXPECT_EQ(RenderSystem::Get()->drawCalls(), 1);
}

// Fog is drawn by its own kind of the lit program: a box beyond the fog's end takes the fog's
// colour, one before its start keeps its own, and with the fog off both keep theirs.
TEST_F(GLRenderTest, FogHidesOnlyWhatLiesBeyondItsEnd) {
  env.WriteContent("materials/Red.json", R"({"shader": "Unlit", "color": [1, 0, 0]})");
  auto scene = [](bool fog) {
    return std::string(R"({"settings": {"fog": )") + (fog ? "true" : "false") +
           R"(, "fogMode": "Linear", "fogStart": 12, "fogEnd": 20, "fogColor": [0, 0, 1]}, "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "fieldOfView": 40, "clearFlags": 2, "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Near", "position": [-1.5, 0, 0], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["Red"]}]},
      {"name": "Far", "position": [6, 0, 20], "scale": [3, 3, 3], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["Red"]}]}]})";
  };
  for (bool fog : {true, false}) {
    SCOPED_TRACE(fog ? "fog on" : "fog off");
    env.LoadSceneText(fog ? "Fog" : "Clear", scene(fog));
    const CapturedImage& img = Shoot();
    Vector3 nearAt = Camera::main()->WorldToScreenPoint({-1.5f, 0, 0});
    Vector3 farAt = Camera::main()->WorldToScreenPoint({6, 0, 18.4f});
    Color nearC = img.At(static_cast<int>(nearAt.x), static_cast<int>(nearAt.y));
    Color farC = img.At(static_cast<int>(farAt.x), static_cast<int>(farAt.y));
    EXPECT_GT(nearC.r, 0.95f);
    EXPECT_LT(nearC.b, 0.05f);
    if (fog) {
      EXPECT_GT(farC.b, 0.95f);
      EXPECT_LT(farC.r, 0.05f);
    } else {
      EXPECT_GT(farC.r, 0.95f);
      EXPECT_LT(farC.b, 0.05f);
    }
  }
}
