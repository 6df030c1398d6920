// What a player sees of Level_1 after five seconds, drawn with OpenGL (SDL's offscreen driver)
// and checked in the pixels: the sky, the level, a critter, the panel with its counts, the
// time label.

#include "level/AbilityButton.h"
#include "level/AbilityPanel.h"
#include "level/Critter.h"
#include "level/Game.h"
#include "level/Global.h"
#include "level/Hud.h"
#include "platform/os/Window.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

EngineOptions TenthOfASecond() {
  EngineOptions o;
  o.frameTime = 0.1;  // five seconds in 50 drawn frames
  return o;
}

class LevelScreenshotTest : public ::testing::Test {
 protected:
  LevelScreenshotTest() : env(TenthOfASecond()) {
    if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
  }
  TestEngine env;
  Engine& engine() { return env.engine(); }
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions wo;
    wo.vsync = false;
    std::string error;
    auto w = GameWindow::Open(engine(), wo, error);
    if (!w) GTEST_SKIP() << "no offscreen GL here: " << error;
    engine().AddSystem(std::move(w));
  }
  static bool IsSky(const Color& c) { return c.b > 0.6f && c.b > c.r + 0.1f && c.g < 0.97f; }
  static float Brightness(const Color& c) { return (c.r + c.g + c.b) / 3; }
};

}  // namespace

TEST_F(LevelScreenshotTest, LevelOneAfterFiveSecondsShowsSkyLevelCrittersPanelAndTime) {
  env.LoadScene("Level_1");
  engine().RunSeconds(5);
  ASSERT_TRUE(RenderSystem::Get()->RequestCapture());
  env.Step();
  const CapturedImage& img = RenderSystem::Get()->capture();
  ASSERT_EQ(img.width, Screen::width());
  RenderSystem::Get()->SaveScreenshot((env.dataDir() / "level1.png").string());

  // The sky above the level.
  EXPECT_TRUE(IsSky(img.At(img.width / 2, img.height - 150))) << "no sky";
  // The level: the grass of the floor below the middle of the screen, green above all.
  Color floor = img.At(img.width / 2, img.height / 2 - 70);
  EXPECT_GT(floor.g, floor.r);
  EXPECT_GT(floor.g, floor.b);

  // At least one critter, drawn where the camera sees it: not sky, not grass around its body.
  Game* game = Widget::Find("Game")->GetComponent<Game>();
  ASSERT_FALSE(game->critters.empty());
  Critter* c = game->critters.front().Get();
  Vector3 p = c->GetScreenPosition();
  int figure = 0;
  for (int dy = -20; dy <= 20; dy += 4)
    for (int dx = -8; dx <= 8; dx += 4) {
      Color px = img.At(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
      if (!IsSky(px) && !(px.g > px.r + 0.15f && px.g > px.b + 0.15f)) ++figure;
    }
  EXPECT_GT(figure, 8) << "no critter at " << p.x << "," << p.y;

  // The six ability buttons, each with its count.
  AbilityPanel* panel = game->global->abilityPanel.Get();
  for (Ability a : {Ability::Blocker, Ability::Bridge, Ability::Rush, Ability::Explode, Ability::Jump, Ability::Bomb}) {
    AbilityButton* b = panel->ButtonFor(static_cast<int>(a));
    ASSERT_NE(b, nullptr);
    Rect r = b->GetComponent<RectTransform>()->screenRect();
    EXPECT_GT(r.width, 40);
    // The button's back is lighter than the panel behind it, and the count is written on it.
    Color back = img.At(static_cast<int>(r.x + 8), static_cast<int>(r.y + r.height / 2));
    EXPECT_GT(Brightness(back), 0.5f) << AbilityName(a);
    EXPECT_EQ(b->labelCounter->text, std::to_string(b->countLeft));
    Rect label = b->labelCounter->GetComponent<RectTransform>()->screenRect();
    int dark = 0;
    for (int y = static_cast<int>(label.y); y < static_cast<int>(label.yMax()); y += 1)
      for (int x = static_cast<int>(label.xMax()) - 24; x < static_cast<int>(label.xMax()); ++x)
        if (Brightness(img.At(x, y)) < 0.3f) ++dark;
    EXPECT_GT(dark, 10) << "no count on " << AbilityName(a);
  }

  // The time label: white digits in the box at the top.
  Rect t = game->global->hud->labelTime->GetComponent<RectTransform>()->screenRect();
  int white = 0;
  for (int y = static_cast<int>(t.y); y < static_cast<int>(t.yMax()); ++y)
    for (int x = static_cast<int>(t.x); x < static_cast<int>(t.xMax()); ++x)
      if (Brightness(img.At(x, y)) > 0.9f) ++white;
  EXPECT_GT(white, 200) << "no time label";
  EXPECT_EQ(game->global->hud->labelTime->text, "01:55");
}
