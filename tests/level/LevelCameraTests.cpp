// The level camera keeps every level's spawners and goals on the screen, whatever its shape.

#include "level/Goal.h"
#include "level/LevelCamera.h"
#include "level/Spawner.h"
#include "platform/core/Format.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Screen.h"
#include "tests/level/LevelFixture.h"

#include <gtest/gtest.h>

namespace {

struct ScreenShape {
  int width, height;
};
// GoogleTest finds this overload by argument lookup and uses it to print the parameter, so a
// failure shows 800x600 instead of raw bytes.
void PrintTo(const ScreenShape& s, std::ostream* os) { *os << s.width << "x" << s.height; }

/// Where the corners of every mesh of `w` land in the camera's viewport (0..1 across).
std::vector<Vector3> ViewportCorners(const Camera& camera, const Widget& w) {
  std::vector<Vector3> out;
  for (MeshRenderer* r : w.GetComponentsInChildren<MeshRenderer>()) {
    const Bounds b = r->bounds();
    // The three bits of k choose the minimum or maximum for x, y and z. With k = 5, binary 101,
    // the corner has the largest x, the smallest y and the largest z.
    for (int k = 0; k < 8; ++k) {
      const Vector3 corner(k & 1 ? b.max().x : b.min().x, k & 2 ? b.max().y : b.min().y, k & 4 ? b.max().z : b.min().z);
      out.push_back(camera.WorldToViewportPoint(corner));
    }
  }
  return out;
}

// Derives from the plain parameterised test class because the screen size goes into the engine's
// options, so each level builds an engine of its own.
class LevelCameraTest : public ::testing::TestWithParam<ScreenShape> {};

TEST_P(LevelCameraTest, EverySpawnerAndGoalOfTheShippedLevelsIsOnScreen) {
  const ScreenShape shape = GetParam();
  for (int level = 1; level <= 5; ++level) {
    if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
    EngineOptions o = StepFrames();
    o.screenWidth = shape.width;
    o.screenHeight = shape.height;
    // Lives for one pass of the loop only, so every level starts in a fresh engine and the old one
    // is gone before the next is built.
    TestEngine env(o);
    const std::string name = Format("Level_{}", level);
    env.LoadScene(name);
    env.Step(2);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr) << name;
    ASSERT_NE(camera->GetComponent<LevelCamera>(), nullptr) << name;
    std::vector<Widget*> shown;
    for (Spawner* s : FindObjectsOfType<Spawner>()) shown.push_back(s->widget());
    for (Goal* g : FindObjectsOfType<Goal>()) shown.push_back(g->widget());
    // Keeps the test from passing on a level where nothing was found to check.
    ASSERT_GE(shown.size(), 2u) << name;
    for (Widget* w : shown) {
      const auto corners = ViewportCorners(*camera, *w);
      ASSERT_FALSE(corners.empty()) << name << " " << w->name;
      for (const Vector3& v : corners) {
        // The borders themselves count as visible. The depth must be positive as well, since a
        // point behind the camera can still project into the 0..1 range.
        EXPECT_TRUE(v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z > 0)
            << name << " at " << shape.width << "x" << shape.height << ": " << w->name << " reaches (" << v.x << ", "
            << v.y << ")";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ScreenShapes, LevelCameraTest,
                         ::testing::Values(ScreenShape{800, 600}, ScreenShape{1280, 720}, ScreenShape{2560, 1080}),
                         [](const auto& info) { return Format("{}x{}", info.param.width, info.param.height); });

TEST_F(LevelTest, TheLevelCameraWidensOnANarrowScreenAndKeepsItsViewOnAWideOne) {
  env.LoadScene("Level_4");
  env.Step(2);
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  // 16:9 is the shape the levels are laid out for: the camera's own 40 degrees.
  EXPECT_NEAR(camera->fieldOfView, 40, 1e-3);
  // On shapes narrower than 16:9 the vertical angle grows to hold the width. Half of 40 degrees
  // has the tangent 0.364; times 16/9 that is 0.647. Divided by 4/3 it gives 0.485, a half angle
  // of 25.9 and about 51.8 in full. At 3:4 it gives 0.863 and about 81.6.
  struct Case {
    ScreenShape shape;
    float fieldOfView;
  };
  // 4:3 holds the design's width; 21:9 keeps the design's height.
  const Case cases[] = {{{800, 600}, 51.7f}, {{2560, 1080}, 40}, {{1920, 1080}, 40}, {{600, 800}, 81.5f}};
  // One camera goes through all sizes in turn, so the wide screen after 800x600 also shows that
  // the widening is taken back.
  for (const Case& c : cases) {
    Screen::SetSize(c.shape.width, c.shape.height);
    env.Step(10);  // the screen is looked at every 0.1 s
    EXPECT_NEAR(camera->fieldOfView, c.fieldOfView, 0.1f) << c.shape.width << "x" << c.shape.height;
  }
}

}  // namespace
