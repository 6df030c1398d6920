/*
 * Checks that a whole menu written as scene text comes up working: laid out, fitted to its
 * content, and with its references between objects connected. The fixture loads the text and runs
 * frames before each test, so the checks see settled sizes rather than the values in the data. One
 * test compares positions and field values with figures worked out from the scene text. The other
 * instantiates the scrolling part and checks that its layout matches the original and that the
 * links it follows lead to objects inside the copy.
 */
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

// A menu as scene data: a scrolling list laid out by groups and fitted to its content, a
// grid, a toggle and an input field, linked by references.
const char* kMenu = R"({
  "objects": [
    {"name": "EventSystem", "components": [{"type": "EventSystem", "pixelDragThreshold": 8, "repeatDelay": 0.4}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Scroll", "components": [
         {"type": "RectTransform", "sizeDelta": [400, 300]},
         {"type": "Image", "color": [0, 0, 0, 0.3]},
         {"type": "ScrollRect", "content": {"ref": "Canvas/Scroll/Viewport/Content"}, "viewport": {"ref": "Canvas/Scroll/Viewport"},
          "horizontal": false, "movementType": "Clamped", "decelerationRate": 0.2, "scrollSensitivity": 25}],
       "children": [
         {"name": "Viewport", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                             {"type": "RectMask2D"}],
          "children": [
            {"name": "Content", "components": [
               {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
               {"type": "VerticalLayoutGroup", "padding": {"left": 10, "right": 10, "top": 20, "bottom": 20}, "spacing": 10,
                "childAlignment": "UpperCenter", "childForceExpandHeight": false},
               {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
             "children": [
               {"name": "Grid", "components": [
                  {"type": "RectTransform"},
                  {"type": "GridLayoutGroup", "cellSize": [100, 60], "spacing": [10, 10], "constraint": "FixedColumnCount", "constraintCount": 3,
                   "startCorner": "UpperLeft", "childAlignment": 1}],
                "children": [
                  {"name": "A", "components": [{"type": "Image"}, {"type": "Button", "navigation": {"mode": "Explicit", "selectOnRight": {"ref": "Canvas/Scroll/Viewport/Content/Grid/C"}}}]},
                  {"name": "B", "components": [{"type": "Image"}, {"type": "Button"}]},
                  {"name": "C", "components": [{"type": "Image"}, {"type": "Button"}]},
                  {"name": "D", "components": [{"type": "Image"}, {"type": "Button"}]}]},
               {"name": "Music", "components": [
                  {"type": "RectTransform"}, {"type": "LayoutElement", "preferredHeight": 50},
                  {"type": "Image"},
                  {"type": "Toggle", "isOn": false, "toggleTransition": "None", "graphic": {"ref": "Canvas/Scroll/Viewport/Content/Music/Check"}}],
                "children": [{"name": "Check", "components": [{"type": "Image", "raycastTarget": false}]}]},
               {"name": "Name", "components": [
                  {"type": "RectTransform"}, {"type": "LayoutElement", "preferredHeight": 40, "minHeight": 30},
                  {"type": "Image"},
                  {"type": "InputField", "textComponent": {"ref": "Canvas/Scroll/Viewport/Content/Name/Text"},
                   "placeholder": {"ref": "Canvas/Scroll/Viewport/Content/Name/Hint"}, "characterLimit": 12, "contentType": "Alphanumeric"}],
                "children": [
                  {"name": "Text", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Text"}]},
                  {"name": "Hint", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                                  {"type": "Text", "text": "Your name"}]}]}]}]}]}]}
  ]
})";

// The expected numbers in the tests are derived from `kMenu`, so a change to its sizes, padding,
// spacing or object paths has to be carried over to them.
class MenuSceneTest : public EngineTest {
 protected:
  void SetUp() override {
    env.LoadSceneText("Menu", kMenu);
    // Layout is applied while frames run, so sizes read before this step would not be the fitted
    // ones.
    env.Step(2);
  }
  // Takes a path relative to the list's content object. The tests dereference the result at once,
  // so the path must name an object in the scene.
  static Widget* W(const char* path) { return Widget::Find(std::string("Canvas/Scroll/Viewport/Content/") + path); }
  static RectTransform* RT(Widget* w) { return w->GetComponent<RectTransform>(); }
};

TEST_F(MenuSceneTest, AMenuInSceneDataIsLaidOutAndFitted) {
  // The grid: two rows of three 60 high cells; the list: padding, grid, toggle, field.
  RectTransform* content = RT(Widget::Find("Canvas/Scroll/Viewport/Content"));
  // Comes to 280. The content starts with a height of 0, so all of it comes from the fitter. The
  // name field counts with its preferred 40, not its minimum 30.
  EXPECT_EQ(content->size().y, 20 + 130 + 10 + 50 + 10 + 40 + 20);
  // The content stretches across the 400 wide viewport, and its padding of 10 on each side leaves
  // 380. The height is 2 * 60 plus one gap of 10.
  EXPECT_EQ(RT(W("Grid"))->size(), Vector2(380, 130));
  // The grid's three columns (320 wide) are centred in its 380.
  const Vector3 a = W("Grid/A")->transform().localPosition();
  const Rect gr = RT(W("Grid"))->rect();
  // The local position is that of the cell's centre, so taking off half of its width of 100 gives
  // its left edge. Measured from the grid's left edge, that is (380 - 320) / 2 = 30.
  EXPECT_NEAR(a.x - 50 - gr.x, 30, 1e-3);
  // D is the fourth cell and starts the second row under A, one cell height and one gap (60 + 10)
  // lower; y points up.
  EXPECT_NEAR(W("Grid/D")->transform().localPosition().y, a.y - 70, 1e-3);
  EXPECT_EQ(W("Grid")->GetComponent<GridLayoutGroup>()->columns(), 3);
  // Scene values arrived.
  auto* scroll = Widget::Find("Canvas/Scroll")->GetComponent<ScrollRect>();
  // Enum values are given by name here, while the grid's `childAlignment` is given as the number
  // 1; the centring checked above depends on that form being read too.
  EXPECT_EQ(scroll->movementType, MovementType::Clamped);
  EXPECT_FLOAT_EQ(scroll->scrollSensitivity, 25);
  EXPECT_EQ(W("Name")->GetComponent<InputField>()->contentType, ContentType::Alphanumeric);
  // The data gives only the path of an object, and the link must end up at the Button on it. C
  // also comes after A in the text, so the link points forward to an object not yet described.
  EXPECT_EQ(W("Grid/A")->GetComponent<Button>()->navigation.selectOnRight.Get(), W("Grid/C")->GetComponent<Button>());
  EXPECT_FALSE(W("Music")->GetComponent<Toggle>()->isOn);
  // The scene gives the field no text, so its placeholder is showing.
  EXPECT_TRUE(W("Name/Hint")->GetComponent<Text>()->enabled());
}

TEST_F(MenuSceneTest, CopiesOfAMenuKeepTheirLinksAndLayout) {
  Widget* copy = Instantiate(Widget::Find("Canvas/Scroll"), &Widget::Find("Canvas")->transform());
  env.Step(2);
  // Looked up from the copy's own transform, so the search cannot land on the original menu.
  Widget* cc = copy->transform().Find("Viewport/Content")->widget();
  EXPECT_EQ(RT(cc)->size().y, RT(Widget::Find("Canvas/Scroll/Viewport/Content"))->size().y);
  auto* field = copy->transform().Find("Viewport/Content/Name")->widget()->GetComponent<InputField>();
  // A reference copied unchanged would still lead to the original's Text and fail here; it has to
  // be redirected to the matching object in the copy.
  EXPECT_EQ(field->textComponent->widget(), copy->transform().Find("Viewport/Content/Name/Text")->widget());
  auto* sr = copy->GetComponent<ScrollRect>();
  // The same holds for the scroll view: with the old link, scrolling the copy would move the
  // original's content.
  EXPECT_EQ(sr->content.Get(), RT(cc));
}

}  // namespace
