/*
 * Puts one canvas of differently anchored elements under a simulated notch and checks how the safe
 * area components inset, resize, nudge or widen them. The fixture builds the engine with the
 * insets, loads the scene, has the device service apply them and then steps some frames so the
 * components can respond. Several tests take the insets away again, to show that changes are
 * worked out from the size or place an element was made with and do not pile up. A change of the
 * safe area shows only after further frames, so each one is followed by a Step().
 */
#include "framework/services/GameEngineDevice.h"
#include "framework/services/GameEngineSafeArea.h"
#include "framework/services/GameEngineSafeAreaAdjustLayoutElement.h"
#include "framework/services/GameEngineSafeAreaAdjustPos.h"
#include "framework/services/GameEngineSafeAreaAdjustSize.h"
#include "framework/services/GameEngineSafeAreaInset.h"
#include "platform/core/Widget.h"
#include "platform/render/Screen.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// A 1136 x 640 screen (the reference itself, so pixels and reference units agree) under a
// simulated notch of 40 pixels on the left and 30 on the right, with a bar across the top.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 80]},
      {"type": "GameEngineSafeAreaInset"}]},
    {"name": "Moving", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 60]},
      {"type": "GameEngineSafeAreaInset", "insetLeft": "Move"}]},
    {"name": "LeftPanel", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [200, 100]},
      {"type": "GameEngineSafeAreaAdjustSize", "side": "Left", "factor": 0.5}]},
    {"name": "RightPanel", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5], "sizeDelta": [200, 100]},
      {"type": "GameEngineSafeAreaAdjustSize", "side": "Right"}]},
    {"name": "TopPanel", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 100]},
      {"type": "GameEngineSafeAreaAdjustSize", "side": "Top"}]},
    {"name": "Nudged", "components": [
      {"type": "RectTransform", "anchoredPosition": [10, 20], "sizeDelta": [50, 50]},
      {"type": "GameEngineSafeAreaAdjustPos", "posAdjust": [5, -5]}]},
    {"name": "Row", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [300, 40]},
      {"type": "LayoutElement", "minWidth": 300},
      {"type": "GameEngineSafeAreaAdjustLayoutElement", "insetLeft": "Enlarge"}]},
    {"name": "RowRight", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5], "sizeDelta": [300, 40]},
      {"type": "LayoutElement", "minWidth": 300},
      {"type": "GameEngineSafeAreaAdjustLayoutElement", "insetRight": "Enlarge"}]}
  ]}]})";

class SafeAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
    EngineOptions o;
    o.screenWidth = 1136;
    o.screenHeight = 640;
    // Left, top, right and bottom, in pixels.
    o.safeArea = SafeAreaInsets{40, 20, 30, 0};
    env = std::make_unique<TestEngine>(o);
    env->LoadSceneText("Notch", kScene);
    GameEngineDevice::Initialize();  // applies the simulated notch
    env->Step(3);
  }
  // For paths that exist in the scene only: the result of Find is used unchecked.
  RectTransform* R(const char* path) { return Widget::Find(path)->GetComponent<RectTransform>(); }
  std::unique_ptr<TestEngine> env;
};

TEST_F(SafeAreaTest, InsetPullsEdgesInsideTheNotchAndBackOnceItIsGone) {
  // 1136 - 40 - 30 = 1066 wide and 640 - 20 = 620 high. The origin is at the bottom left, so the
  // top inset lowers the height and leaves y at 0.
  ASSERT_EQ(GameEngineSafeArea::GetSafeArea(), (Rect{40, 0, 1066, 620}));
  RectTransform* bar = R("Canvas/Bar");
  // The bar is anchored to both sides, so its offsets are distances from the canvas edges:
  // positive moves the left edge in, negative the right one. On screen it then ends at 1136 - 30 =
  // 1106.
  EXPECT_NEAR(bar->offsetMin().x, 40, 1e-3);
  EXPECT_NEAR(bar->offsetMax().x, -30, 1e-3);
  Rect onScreen = bar->screenRect();
  EXPECT_NEAR(onScreen.x, 40, 1e-3);
  EXPECT_NEAR(onScreen.xMax(), 1106, 1e-3);
  // Move keeps the width: the element moves right instead.
  RectTransform* moving = R("Canvas/Moving");
  // Both edges shift by 40, from 0..200 to 40..240.
  EXPECT_NEAR(moving->offsetMin().x, 40, 1e-3);
  EXPECT_NEAR(moving->offsetMax().x, 240, 1e-3);

  // The notch goes away: the edges return to where they were made, and no further.
  Screen::SetSafeArea({});
  env->Step(3);
  EXPECT_NEAR(bar->offsetMin().x, 0, 1e-3);
  EXPECT_NEAR(bar->offsetMax().x, 0, 1e-3);
  EXPECT_NEAR(moving->offsetMin().x, 0, 1e-3);
  EXPECT_NEAR(moving->offsetMax().x, 200, 1e-3);
}

TEST_F(SafeAreaTest, InsetOfAnElementThatSticksOutMovesItInByThatMuch) {
  // With the notch gone first, any correction can only come from the element's own overhang.
  Screen::SetSafeArea({});
  env->Step(3);
  // The bar's left edge 40 units out on the left (its left offset -40), with no notch at all.
  RectTransform* bar = R("Canvas/Bar");
  // The y offset is passed back unchanged, so only the left edge moves.
  bar->SetOffsetMin(Vector2(-40, bar->offsetMin().y));
  env->Step(3);
  EXPECT_NEAR(bar->offsetMin().x, 0, 1e-3);  // grew by 40
}

TEST_F(SafeAreaTest, AdjustSizeGrowsBySidesInsetAndFactor) {
  EXPECT_EQ(R("Canvas/LeftPanel")->sizeDelta, Vector2(220, 100));   // + 40 × 0.5
  // This panel names no factor and grows by the full inset, so the factor is 1 unless given.
  EXPECT_EQ(R("Canvas/RightPanel")->sizeDelta, Vector2(230, 100));  // + the right inset, 30
  // Top adds to the height, where Left and Right add to the width.
  EXPECT_EQ(R("Canvas/TopPanel")->sizeDelta, Vector2(200, 120));    // + the top inset, 20
  Screen::SetSafeArea({});
  env->Step(2);
  // Back at exactly the original size, because the growth is added to that and not to the current
  // size.
  EXPECT_EQ(R("Canvas/LeftPanel")->sizeDelta, Vector2(200, 100));
  EXPECT_EQ(R("Canvas/TopPanel")->sizeDelta, Vector2(200, 100));
}

TEST_F(SafeAreaTest, AdjustPosNudgesFromWhereItWasMade) {
  // The adjustment is added to the position from the scene: 10 + 5 = 15 and 20 - 5 = 15.
  EXPECT_EQ(R("Canvas/Nudged")->anchoredPosition, Vector2(15, 15));
  // If it were added again in each of these five frames, the position would end at (40, -10).
  env->Step(5);
  EXPECT_EQ(R("Canvas/Nudged")->anchoredPosition, Vector2(15, 15));  // once, not every frame
}

// Each element touches one screen edge, so it overlaps the notch by that side's whole inset, which
// is added to the minimum width of 300: 340 on the left and 330 on the right.
TEST_F(SafeAreaTest, AdjustLayoutElementWidensByTheInset) {
  // Left: the element starts at the screen's left edge, 40 units inside the notch.
  EXPECT_NEAR(Widget::Find("Canvas/Row")->GetComponent<LayoutElement>()->minWidth, 340, 1e-3);
  // Right: it reaches 30 units past the safe area's right edge.
  EXPECT_NEAR(Widget::Find("Canvas/RowRight")->GetComponent<LayoutElement>()->minWidth, 330, 1e-3);
}

TEST_F(SafeAreaTest, DebugLogsTheInsetComputation) {
  RectTransform* bar = R("Canvas/Bar");
  auto* inset = bar->GetComponent<GameEngineSafeAreaInset>();
  // Switched on only after the fixture has settled, so the log holds just the computation caused
  // by the change below.
  inset->debug = true;
  LogCapture log;
  Screen::SetSafeArea({});
  env->Step(2);
  EXPECT_TRUE(log.Contains("GameEngineSafeAreaInset: SafeArea  : (x:0.00, y:0.00, width:1136.00, height:640.00)"));
  // The bar hangs 80 units down from the top edge, so its lower offset is -80 and its upper one 0.
  EXPECT_TRUE(log.Contains("GameEngineSafeAreaInset: initialOffsetMin: (0.0, -80.0), max: (0.0, 0.0)"));
  // The amounts are changes from the current offsets: the left one goes from 40 back to 0, which
  // is -40, and the right one from -30 to 0, which is 30.
  EXPECT_TRUE(log.Contains("GameEngineSafeAreaInset: inset left by -40"));
  EXPECT_TRUE(log.Contains("GameEngineSafeAreaInset: inset right by 30"));
}

}  // namespace
