// The menu scene's decorations: the floating logo, the loading dots, the canvas that fades
// itself out and the menu critters' first draw.

#include "flow/HideCanvas.h"
#include "flow/LoadingDots.h"
#include "flow/MenuCritters.h"
#include "flow/MenuLogo.h"
#include "platform/animation/Animator.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

class MenuDecorationsTest : public EngineTest {
 protected:
  /// A screen-filling canvas scaled from 640 x 360 (so the scale factor is 2 on the 1280 x 720
  /// test screen) holding `children`.
  void Canvas(json children) {
    json canvas = {{"name", "Canvas"},
                   {"components", json::array({{{"type", "Canvas"}},
                                               {{"type", "CanvasScaler"},
                                                {"uiScaleMode", "ScaleWithScreenSize"},
                                                {"referenceResolution", {640, 360}},
                                                {"matchWidthOrHeight", 1}}})},
                   {"children", children}};
    env.LoadSceneText("Decorations", json{{"objects", json::array({canvas})}}.dump());
  }
  static json Label(const std::string& name, json extra) {
    json components = json::array({{{"type", "RectTransform"}, {"sizeDelta", {200, 50}}}, {{"type", "Text"}}});
    for (auto& e : extra) components.push_back(e);
    return {{"name", name}, {"components", components}};
  }
  static Vector2 Centre(Widget* w) {
    Rect r = w->GetComponent<RectTransform>()->screenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
};

TEST_F(MenuDecorationsTest, TheLogoSwaysAroundItsPointOnTheScreenByTheCanvasScale) {
  // Anchored at the middle, pivoted in its centre: the conversion to the anchors must not matter.
  Canvas(json::array({Label("Logo", json::array({{{"type", "MenuLogo"}}}))}));
  Widget* logo = Widget::Find("Canvas/Logo");
  auto* menuLogo = logo->GetComponent<MenuLogo>();
  env.Step(1);
  EXPECT_FLOAT_EQ(menuLogo->scaleFactor, 2);
  EXPECT_FLOAT_EQ(menuLogo->orgPos.x, 500);        // 250 canvas units
  EXPECT_FLOAT_EQ(menuLogo->orgPos.y, 720 - 400);  // 200 canvas units below the top
  for (int frames : {1, 37, 90}) {
    env.Step(frames);
    const float t = Time::timeSinceLevelLoad();
    SCOPED_TRACE(t);
    const Vector3 expected{500 + std::sin(3 * t) * 100, 320 + std::cos(4 * t) * 80, 0};
    EXPECT_NEAR(menuLogo->PositionAt(t).x, expected.x, 1e-3);
    EXPECT_NEAR(menuLogo->PositionAt(t).y, expected.y, 1e-3);
    // Where it is drawn, as last placed.
    EXPECT_NEAR(Centre(logo).x, expected.x, 0.5f);
    EXPECT_NEAR(Centre(logo).y, expected.y, 0.5f);
    EXPECT_NEAR(std::remainder(logo->transform().localEulerAngles().z - std::sin(2.5f * t) * 20, 360.0f), 0, 1e-2);
  }
}

TEST_F(MenuDecorationsTest, TheLoadingDotsCountToThreeEveryHalfSecondAndStartAgain) {
  Canvas(json::array({Label("Dots", json::array({{{"type", "LoadingDots"}}}))}));
  auto* text = Widget::Find("Canvas/Dots")->GetComponent<Text>();
  env.Step(1);
  // Every change of the text, with the frame it came in.
  std::vector<std::string> seen = {text->text};
  std::vector<int> changedAt;
  for (int frame = 1; frame <= 125; ++frame) {
    env.Step(1);
    if (text->text == seen.back()) continue;
    seen.push_back(text->text);
    changedAt.push_back(frame);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{".", "..", "...", ".", ".."}));
  ASSERT_EQ(changedAt.size(), 4u);
  // Half a second of 1/60 s frames, give or take the frame that the sum of frame times
  // reaches it in.
  EXPECT_NEAR(changedAt[0], 30, 1) << "the first step half a second after the start";
  for (std::size_t i = 1; i < changedAt.size(); ++i) EXPECT_NEAR(changedAt[i] - changedAt[i - 1], 30, 1);
  EXPECT_EQ(Widget::Find("Canvas/Dots")->GetComponent<LoadingDots>()->dots, 2);
}

TEST_F(MenuDecorationsTest, AFadingCanvasStopsItsAnimatorFadesByTheFrameTimeAndSwitchesItselfOff) {
  Canvas(json::array(
      {{{"name", "Overlay"},
        {"components", json::array({{{"type", "CanvasGroup"}}, {{"type", "Animator"}}})},
        {"children", json::array({Label("Text", json::array())})}},
       {{"name", "Hider"},
        {"components", json::array({{{"type", "HideCanvas"}, {"canvasGroup", {{"ref", "Canvas/Overlay"}}}}})}}}));
  Widget* overlay = Widget::Find("Canvas/Overlay");
  auto* group = overlay->GetComponent<CanvasGroup>();
  env.Step(1);
  EXPECT_FALSE(overlay->GetComponent<Animator>()->enabled());
  EXPECT_NEAR(group->alpha, 1 - 1 / 60.0f, 1e-4);
  env.Step(55);  // alpha 1 - 56/60 = 0.067: still there
  EXPECT_TRUE(overlay->activeSelf());
  env.Step(1);  // 0.05 is not below 0.05
  EXPECT_TRUE(overlay->activeSelf());
  env.Step(1);
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(MenuDecorationsTest, MenuCrittersDrawTheirFirstTimeInTheirRange) {
  // Twenty of them in one scene (every load of a scene draws the same numbers).
  json critters = json::array();
  for (int i = 0; i < 20; ++i)
    critters.push_back({{"name", "Critters" + std::to_string(i)},
                        {"components", json::array({{{"type", "MenuCritters"}, {"minSpawn", 2}, {"maxSpawn", 3}}})}});
  Canvas(critters);
  env.Step(1);
  std::vector<float> drawn;
  for (int i = 0; i < 20; ++i)
    drawn.push_back(Widget::Find("Canvas/Critters" + std::to_string(i))->GetComponent<MenuCritters>()->nextSpawn);
  for (float d : drawn) {
    EXPECT_GE(d, 2);
    EXPECT_LE(d, 3);
  }
  EXPECT_NE(*std::min_element(drawn.begin(), drawn.end()), *std::max_element(drawn.begin(), drawn.end()));
}

}  // namespace
