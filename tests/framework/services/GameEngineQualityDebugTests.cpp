/*
 * Runs the debug displays inside a test engine and judges them by what they show and by the
 * settings they change. Each scene is JSON text that begins with a profile object, whose flag
 * decides whether the run counts as a debug build. Clicks are injected as pointer input at the
 * place a control occupies on screen, so they pass through the event system and several frames
 * before the renderer's settings are read back. Those settings are shared by the whole process,
 * which is why the fixture resets them around each test.
 */
#include "framework/services/GameEngineAudio.h"
#include "framework/services/GameEngineFPSDisplay.h"
#include "framework/services/GameEnginePerformanceDebug.h"
#include "framework/services/GameEngineRuntimeDebug.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives a single scene object and not a whole scene: callers paste it in as the first entry of
// their "objects" list and supply the comma after it themselves.
std::string Profile(bool debug) {
  return std::string(
             R"({"name": "GameProfile", "components": [{"type": "GameEngineGameProfileBase", "isDebugBuild": )") +
         (debug ? "true" : "false") + "}]}";
}

class QualityDebugTest : public EngineTest {
 protected:
  void SetUp() override {
    setenv("CRITTERS_STORAGE_KEY", "0123456789abcdef0123456789abcdef", 1);
    // Current() hands out a reference, so this replaces the whole set of settings. The first
    // labels the tests expect depend on a known start.
    QualitySettings::Current() = QualitySettings::Preset(2);
  }
  void TearDown() override {
    unsetenv("CRITTERS_STORAGE_KEY");
    QualitySettings::Current() = QualitySettings::Preset(2);
    // The overlay test switches fog on, which would otherwise carry over into the next test.
    RenderSettings::Current() = RenderSettings();
  }
  // Presses and releases at the middle of the rectangle, which must be in screen pixels as
  // screenRect() gives them. An empty rectangle would click at 0, 0.
  void Click(const Rect& r) {
    const float x = r.x + r.width / 2, y = r.y + r.height / 2;
    Input::InjectPointer(true, x, y);
    Input::InjectPointer(false, x, y);
    env.Step(3);  // the press, the release with its click, and the overlay's next frame
  }
  /// The screen rectangle of the overlay control showing `text` (or text starting with it).
  static Rect ControlShowing(const GameEngineDebugGUI* gui, const std::string& text, bool prefix = false) {
    // The first match wins, so a text that shows twice finds the earlier control. Matching by
    // prefix is for the frame rate toggle, whose number has moved on by the time it is clicked
    // again.
    for (Text* t : gui->root()->GetComponentsInChildren<Text>())
      if (prefix ? t->text.rfind(text, 0) == 0 : t->text == text) {
        Widget* w = t->widget();
        // A widget named "Text" is only the caption inside a control, so its parent has the
        // rectangle to click. Under another name the text's own widget is used.
        if (w->name == "Text") w = w->transform().parent()->widget();
        return w->GetComponent<RectTransform>()->screenRect();
      }
    // ADD_FAILURE marks the test as failed but lets it run on, so a rectangle must still be
    // returned.
    ADD_FAILURE() << "no control shows " << text;
    return {};
  }
};

TEST_F(QualityDebugTest, TheFrameRateDisplayDrawsSmoothedWholeNumbersInADebugBuildOnly) {
  env.LoadSceneText("Release", "{\"objects\": [" + Profile(false) + R"(,
      {"name": "FPS", "components": [{"type": "GameEngineFPSDisplay"}]}]})");
  env.Step();
  // After one frame in a release build the component is gone, though its widget can still be
  // found.
  EXPECT_EQ(Widget::Find("FPS")->GetComponent<GameEngineFPSDisplay>(), nullptr);

  env.LoadSceneText("Debug", "{\"objects\": [" + Profile(true) + R"(,
      {"name": "FPS", "components": [{"type": "GameEngineFPSDisplay"}]}]})");
  env.Step();
  auto* fps = Widget::Find("FPS")->GetComponent<GameEngineFPSDisplay>();
  ASSERT_TRUE(fps && fps->gui());
  // The first frames: the smoothed frame time is still far below 1/60, so the cap shows.
  EXPECT_EQ(fps->gui()->ShownTexts(), std::vector<std::string>{"99 fps"});
  EXPECT_EQ(fps->style.fontSize, 24);  // 2 × 720 / 60
  EXPECT_EQ(fps->style.textColor, Color::Black());
  EXPECT_FLOAT_EQ(fps->rect.yMax(), 720);  // along the bottom
  // Long enough for the smoothed time to climb from the start, where 99 is shown, to about 1/60 of
  // a second. It nears that value without having to hit it, so 59 and 60 both pass.
  env.Step(200);
  EXPECT_GE(fps->oldFPS, 59);
  EXPECT_LE(fps->oldFPS, 60);
  EXPECT_EQ(fps->label, std::to_string(fps->oldFPS) + " fps");
  // A new screen height gives a new size of letters.
  Screen::SetSize(1280, 360);
  env.Step();
  // The same rule at the new height: 2 × 360 / 60 = 12.
  EXPECT_EQ(fps->style.fontSize, 12);
  // The screen size is put back because the sizes expected elsewhere here are worked out from a
  // height of 720.
  Screen::SetSize(1280, 720);
}

TEST_F(QualityDebugTest, WithALabelTheFrameRateGoesIntoIt) {
  env.LoadSceneText("Debug", "{\"objects\": [" + Profile(true) + R"(,
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
      {"name": "FPS", "components": [{"type": "GameEngineFPSDisplay", "labelText": {"ref": "Canvas/Label"}}]}]})");
  env.Step(2);
  EXPECT_EQ(Widget::Find("Canvas/Label")->GetComponent<Text>()->text, "99");
  // With a label given, the bare number goes there without " fps", and the display makes no
  // overlay of its own.
  EXPECT_EQ(Widget::Find("FPS")->GetComponent<GameEngineFPSDisplay>()->gui(), nullptr);
}

TEST_F(QualityDebugTest, ThePerformancePanelCyclesTheRendererSettingsFromItsButtons) {
  env.LoadSceneText("Debug", "{\"objects\": [" + Profile(true) + R"(,
      {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
      {"name": "Panel", "template": "GameEnginePerformanceDebug"}]})");
  env.Step(2);
  auto* perf = Widget::Find("Panel")->GetComponent<GameEnginePerformanceDebug>();
  ASSERT_TRUE(perf);
  auto label = [](const char* path) {
    return Widget::Find(std::string("Panel/") + path + "/Label")->GetComponent<Text>()->text;
  };
  auto click = [&](const char* button) {
    Click(Widget::Find(std::string("Panel/") + button)->GetComponent<RectTransform>()->screenRect());
  };
  EXPECT_EQ(label("VSync"), "VSYNC 1");
  EXPECT_EQ(label("ShadowCascades"), "Cascades 1");
  EXPECT_EQ(Widget::Find("Panel/FPS")->GetComponent<Text>()->text, "99");

  LogCapture log;
  // Each click adds one and wraps after 2, so three clicks from 1 come back to 1, the value
  // checked after the loop.
  for (const char* expected : {"VSYNC 2", "VSYNC 0", "VSYNC 1"}) {
    click("VSync");
    EXPECT_EQ(label("VSync"), expected);
  }
  EXPECT_EQ(QualitySettings::Current().vSyncCount, 1);
  EXPECT_TRUE(log.Contains("GameEnginePerformanceDebug: set to : 2"));
  // The steps are 1, 2, 4, 0 and then 1 again; 3 is never offered.
  for (const char* expected : {"Cascades 2", "Cascades 4", "Cascades 0", "Cascades 1"}) {
    click("ShadowCascades");
    EXPECT_EQ(label("ShadowCascades"), expected);
  }
  click("Shadow");
  EXPECT_EQ(label("Shadow"), "Shadows off");
  EXPECT_EQ(QualitySettings::Current().shadows, ShadowQuality::Disable);
  // A full round of four: VeryHigh wraps to Low, and the last click ends on High.
  for (const char* expected : {"VeryHigh", "Low", "Medium", "High"}) {
    click("ShadowResolution");
    EXPECT_EQ(label("ShadowResolution"), expected);
  }
  click("ShadowFit");
  EXPECT_EQ(QualitySettings::Current().shadowProjection, ShadowProjection::CloseFit);
  EXPECT_EQ(label("ShadowFit"), "CloseFit");
  EXPECT_TRUE(GameEngineAudio::IsAwake());  // every button clicks
}

TEST_F(QualityDebugTest, TheRuntimeOverlayOpensAPanelOfSwitches) {
  env.LoadSceneText("Debug", "{\"objects\": [" + Profile(true) + R"(,
      {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "farClipPlane": 100}]},
      {"name": "Sun", "components": [{"type": "Light", "shadows": "Hard"}]},
      {"name": "Debug", "components": [{"type": "GameEngineRuntimeDebug", "lights": [{"ref": "Sun"}]}]}]})");
  env.Step();
  auto* debug = Widget::Find("Debug")->GetComponent<GameEngineRuntimeDebug>();
  ASSERT_TRUE(debug && debug->gui());
  EXPECT_EQ(debug->fontSize, 18);  // 720 / 40
  // While closed, the overlay shows its toggle alone. "[ ]" marks a switch that is off and "[x]"
  // one that is on, so a control's text changes with its state.
  EXPECT_EQ(debug->gui()->ShownTexts(), std::vector<std::string>{"[ ] FPS: 99"});

  Click(ControlShowing(debug->gui(), "[ ] FPS: 99"));
  ASSERT_TRUE(debug->showMenu);
  const std::vector<std::string> panel = debug->gui()->ShownTexts();
  for (const char* text : {"Quality:", "Low", "Medium", "High", "Antialiasing:", "Off", "2x", "4x", "8x", "[ ] Fog",
                           "[x] Light", "Lightshadow:", "Hard", "Soft", "farClipPlane:"})
    EXPECT_NE(std::find(panel.begin(), panel.end(), text), panel.end()) << text;

  // The level is picked before the antialiasing because a level brings its own number of samples.
  Click(ControlShowing(debug->gui(), "Medium"));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  Click(ControlShowing(debug->gui(), "8x"));
  EXPECT_EQ(QualitySettings::Current().antiAliasing, 8);
  Click(ControlShowing(debug->gui(), "[ ] Fog"));
  EXPECT_TRUE(RenderSettings::Current().fog);
  Click(ControlShowing(debug->gui(), "Soft"));
  EXPECT_EQ(Widget::Find("Sun")->GetComponent<Light>()->shadows, LightShadows::Soft);
  Click(ControlShowing(debug->gui(), "[x] Light"));
  EXPECT_FALSE(Widget::Find("Sun")->GetComponent<Light>()->enabled());

  // The far clip plane follows a press on its slider: half way along is 125.
  Rect track{};
  // The slider shows no text, so ControlShowing cannot find it. It is known by its shape instead:
  // an active child of the root with exactly one child, named "Thumb".
  for (Widget* w : {debug->gui()->root()})
    for (int i = 0; i < w->transform().childCount(); ++i) {
      Widget* c = w->transform().GetChild(i)->widget();
      // The count is tested before GetChild(0), so a widget without children is never asked for
      // one.
      if (c->activeSelf() && c->transform().childCount() == 1 && c->transform().GetChild(0)->widget()->name == "Thumb")
        track = c->GetComponent<RectTransform>()->screenRect();
    }
  // The width is still 0 if no slider was found, and the click below would then land in the
  // screen's corner.
  ASSERT_GT(track.width, 0);
  Click(track);
  // The camera starts at 100, well outside the tolerance of 2, so a press that is ignored fails
  // here.
  EXPECT_NEAR(Camera::main()->farClipPlane, 125, 2);

  // Closed again: only the toggle shows.
  Click(ControlShowing(debug->gui(), "[x] FPS: ", true));
  EXPECT_EQ(debug->gui()->ShownTexts().size(), 1u);
}

}  // namespace
