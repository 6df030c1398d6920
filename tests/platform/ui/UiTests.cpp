/*
 * Checks layout, pointer input, button calls, tinting and mesh building by running real frames and
 * comparing the results with hand-computed numbers. The scene-driven tests load one JSON canvas,
 * queue pointer input in screen pixels, step the engine and then read counters, event logs, button
 * states or the overlay batches. The text and image tests build a small canvas in code and inspect
 * the generated mesh directly. Queued input and layout changes take effect during a step, so
 * assertions that depend on them come after one. Event logging goes through a static pointer that
 * a test must set before use and clear before its local log is destroyed.
 */
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Counts the operations a button calls by name.
class ClickCounter : public Component {
 public:
  // Goes up by one for each run of the bound "Count" call, so a test can tell a single click from
  // a repeated or missing one.
  int clicks = 0;
  std::string last;
  void Count() { ++clicks; }
  // Receives the "argument" string from the scene's onClick entry, here "middle".
  void Remember(std::string s) { last = std::move(s); }
};
// The scene refers to these operations by string, so the names given here must match the "method"
// values in kUiScene.
REGISTER_COMPONENT(ClickCounter) {
  t.Operation("Count", &ClickCounter::Count);
  t.Operation("Remember", &ClickCounter::Remember);
}

/// Records pointer and selection events in order.
class EventLog : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public ISelectHandler,
                 public IDeselectHandler {
 public:
  // Shared by every instance, so events from several objects land in one list in the order they
  // happen. While it is null, events are dropped.
  static inline std::vector<std::string>* out = nullptr;
  // Prefixes the object's name, giving entries such as "Middle.down" that show both the receiver
  // and the event.
  void Put(const char* what) {
    if (out) out->push_back(widget()->name + "." + what);
  }
  void OnPointerEnter(PointerEventData&) override { Put("enter"); }
  void OnPointerExit(PointerEventData&) override { Put("exit"); }
  void OnPointerDown(PointerEventData&) override { Put("down"); }
  void OnPointerUp(PointerEventData&) override { Put("up"); }
  void OnPointerClick(PointerEventData&) override { Put("click"); }
  void OnSelect(BaseEventData&) override { Put("select"); }
  void OnDeselect(BaseEventData&) override { Put("deselect"); }
};
REGISTER_COMPONENT(EventLog) {}

// A 1136 x 640 reference canvas on a 1280 x 720 screen (scale 1.125 by height), one button in
// the middle and one at the bottom left.
const char* kUiScene = R"({
  "objects": [
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Game", "components": [{"type": "ClickCounter"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"},
       {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1136, 640], "matchWidthOrHeight": 1}],
     "children": [
       {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                         {"type": "CanvasGroup"}],
        "children": [
          {"name": "Middle", "components": [{"type": "RectTransform", "sizeDelta": [200, 100]},
             {"type": "Image", "color": [0.2, 0.4, 0.6, 0.8]},
             {"type": "Button", "onClick": [{"target": {"ref": "Game"}, "method": "Count"},
                                            {"target": {"ref": "Game"}, "component": "ClickCounter", "method": "Remember", "argument": "middle"}]}],
           "children": [{"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                                          {"type": "Text", "text": "Go"}]}]},
          {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                               "anchoredPosition": [10, 10], "sizeDelta": [100, 50]},
             {"type": "Image"}, {"type": "Button"}]}
        ]}
     ]}
  ]
})";

class UiTest : public EngineTest {
 protected:
  // The step after loading lets the scaler and the anchors settle, so tests can read screen
  // rectangles at once.
  void SetUp() override {
    env.LoadSceneText("Ui", kUiScene);
    env.Step();
  }
  Widget* W(const char* path) { return Widget::Find(path); }
  ClickCounter* counter() { return W("Game")->GetComponent<ClickCounter>(); }
  // Takes screen pixels with y counted up from the bottom. Press and release are both queued
  // before the first frame, and two frames run so that their effects are in place when the caller
  // asserts.
  void Click(float x, float y) {
    Input::InjectPointer(true, x, y);
    Input::InjectPointer(false, x, y);
    env.Step(2);
  }
};

// With matchWidthOrHeight at 1 the height alone decides: 720 / 640 = 1.125. Matching the width
// would give 1280 / 1136, about 1.127, which the float comparison would reject.
TEST_F(UiTest, TheScalerFitsTheReferenceHeightAndRectsFollowTheirAnchors) {
  Canvas* c = W("Canvas")->GetComponent<Canvas>();
  EXPECT_FLOAT_EQ(c->scaleFactor(), 720.0f / 640.0f);
  // The middle button: 200 x 100 canvas units around the screen centre.
  Rect mid = W("Canvas/Panel/Middle")->GetComponent<RectTransform>()->screenRect();
  // 200 units x 1.125 = 225 pixels, so the left edge lies 112.5 left of the centre, at 527.5.
  EXPECT_NEAR(mid.x, 640 - 112.5f, 1e-3);
  EXPECT_NEAR(mid.width, 225, 1e-3);
  EXPECT_NEAR(mid.height, 112.5f, 1e-3);
  // The corner button: 10 units in from the bottom left.
  Rect corner = W("Canvas/Panel/Corner")->GetComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(corner.x, 11.25f, 1e-3);
  EXPECT_NEAR(corner.y, 11.25f, 1e-3);
  // A new screen size is taken up in the next frame.
  Screen::SetSize(640, 320);
  env.Step();
  // 320 / 640 = 0.5, so the corner button's 10 unit inset shrinks to 5 pixels below.
  EXPECT_FLOAT_EQ(c->scaleFactor(), 0.5f);
  corner = W("Canvas/Panel/Corner")->GetComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(corner.x, 5, 1e-3);
  // Puts back the size that the pixel positions in the other tests rely on.
  Screen::SetSize(1280, 720);
}

// One layout input and its result. The x and y of the expected rectangle are its lower left corner
// with y up, so the parent spans -200 to 200 across and -100 to 100 in height.
struct AnchorCase {
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect expected;  // in the parent's space, parent 400 x 200 with its pivot at its centre
};

TEST_F(UiTest, RectsFromAnchorsPivotAndOffsets) {
  // In the fourth case the anchor is the parent's top right corner (200, 100). The offset moves
  // the pivot to (190, 90), and since the pivot is the child's own top right corner, a 50 x 20
  // rectangle starts at (140, 70). In the third case the anchors stretch, so sizeDelta is added to
  // the parent's size: 400 - 20 = 380 and 200 - 10 = 190.
  const AnchorCase cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {-190, -95, 380, 190}},
      {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20}, {140, 70, 50, 20}},
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {-200, -95, 400, 30}},
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {-30, -30}, {-200, -100, 0, 0}},  // negative sizes clamp to 0
  };
  Widget* parent = Widget::Create("Parent");
  parent->transform().SetParent(&W("Canvas")->transform(), false);
  auto* prt = parent->AddComponent<RectTransform>();
  prt->sizeDelta = {400, 200};
  // The parent must have its size before the children are applied, because their anchors are
  // fractions of its rectangle.
  prt->Apply();
  for (const auto& c : cases) {
    Widget* w = Widget::Create("Child");
    w->transform().SetParent(&parent->transform(), false);
    auto* rt = w->AddComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    rt->Apply();
    Rect r = rt->rect();
    Vector3 p = w->transform().localPosition();
    // The rectangle is measured from the child's pivot and the local position places that pivot in
    // the parent, so the sum is the corner in the parent's space. For the fourth case: 190 + -50 =
    // 140.
    EXPECT_NEAR(p.x + r.x, c.expected.x, 1e-4);
    EXPECT_NEAR(p.y + r.y, c.expected.y, 1e-4);
    EXPECT_NEAR(r.width, c.expected.width, 1e-4);
    EXPECT_NEAR(r.height, c.expected.height, 1e-4);
  }
}

// The anchors meet at one point and the pivot is (0, 0), so offsetMin equals the anchored position
// and offsetMax adds the size: 10 + 100 = 110 and 10 + 50 = 60. Moving the maximum to 210 must
// widen the rectangle to 210 - 10 = 200 and leave the minimum alone.
TEST_F(UiTest, OffsetsMoveOneCornerAndKeepTheOther) {
  auto* rt = W("Canvas/Panel/Corner")->GetComponent<RectTransform>();
  EXPECT_EQ(rt->offsetMin(), Vector2(10, 10));
  EXPECT_EQ(rt->offsetMax(), Vector2(110, 60));
  rt->SetOffsetMax({210, 60});
  EXPECT_EQ(rt->offsetMin(), Vector2(10, 10));
  EXPECT_EQ(rt->sizeDelta, Vector2(200, 50));
}

TEST_F(UiTest, AClickRunsTheCallsBoundInSceneDataInOrder) {
  Click(640, 360);
  EXPECT_EQ(counter()->clicks, 1);
  EXPECT_EQ(counter()->last, "middle");
  // A click on the label reaches the button under it; a click beside it nothing.
  Click(640 + 100, 360);
  EXPECT_EQ(counter()->clicks, 2);
  // The button spans 527.5 to 752.5 across, so 740 is still on it and 760 is past its right edge.
  Click(640 + 120, 360);
  EXPECT_EQ(counter()->clicks, 2);
}

TEST_F(UiTest, CodeListenersRunAfterBoundCallsAndCopiesDropThem) {
  auto* b = W("Canvas/Panel/Middle")->GetComponent<Button>();
  int heard = 0;
  // Copies the counter at the moment the listener runs. Hearing 1 rather than 0 proves that the
  // bound Count call had already finished.
  b->onClick.AddListener([&] { heard = counter()->clicks; });
  Click(640, 360);
  EXPECT_EQ(heard, 1);
  // The copy keeps the two calls bound in the scene but not the listener added in code, which
  // captures this test's locals by reference.
  UIEvent copy = b->onClick;
  EXPECT_EQ(copy.listenerCount(), 0);
  EXPECT_EQ(copy.calls.size(), 2u);
}

TEST_F(UiTest, PressingAndReleasingOffTheButtonIsNoClick) {
  Input::InjectPointer(true, 640, 360);
  // Gives the press a frame of its own before the pointer is released elsewhere. The release point
  // (20, 700) is near the top left, clear of both buttons.
  env.Step();
  Input::InjectPointer(false, 20, 700);
  env.Step(2);
  EXPECT_EQ(counter()->clicks, 0);
}

// Each way of switching the button off is undone before the next is tried, so an ignored click has
// one cause. The count staying at 0 until the last click, which must bring it to 1, also shows
// that nothing was held back and delivered late.
TEST_F(UiTest, NonInteractableButtonsAndGroupsThatBlockNothingIgnoreClicks) {
  auto* b = W("Canvas/Panel/Middle")->GetComponent<Button>();
  b->interactable = false;
  Click(640, 360);
  EXPECT_EQ(counter()->clicks, 0);
  b->interactable = true;
  auto* group = W("Canvas/Panel")->GetComponent<CanvasGroup>();
  group->interactable = false;
  Click(640, 360);
  EXPECT_EQ(counter()->clicks, 0);
  // The button's own flag is true again here; the disabled state comes from the group above it.
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Disabled);
  group->interactable = true;
  group->blocksRaycasts = false;
  Click(640, 360);
  EXPECT_EQ(counter()->clicks, 0);
  // Both buttons sit below this panel, so once the group stops blocking raycasts the pointer has
  // nothing left to hit.
  EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
  group->blocksRaycasts = true;
  Click(640, 360);
  EXPECT_EQ(counter()->clicks, 1);
  EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());
}

TEST_F(UiTest, TheTintGoesOverTheColourAndNeverIntoIt) {
  auto* b = W("Canvas/Panel/Middle")->GetComponent<Button>();
  auto* img = W("Canvas/Panel/Middle")->GetComponent<Image>();
  // Without a fade the tint reaches its full pressed value within the single frame stepped below.
  b->colors.fadeDuration = 0;
  b->colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
  Input::InjectPointer(true, 640, 360);
  env.Step();
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Pressed);
  EXPECT_EQ(img->color, Color(0.2f, 0.4f, 0.6f, 0.8f));
  EXPECT_FLOAT_EQ(img->tint().r, 0.5f);
  // Game code sets the colour while the tint is on: both hold.
  img->color = Color(1, 0, 0, 1);
  env.Step();
  // The drawn colour is colour times tint: red 1 x 0.5 = 0.5, while the stored colour stays
  // untouched.
  EXPECT_FLOAT_EQ(img->drawColor().r, 0.5f);
  Input::InjectPointer(false, 640, 360);
  env.Step(2);
  EXPECT_EQ(img->color, Color(1, 0, 0, 1));
  // The press also selected the button, so releasing leaves it selected rather than back in its
  // normal state.
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Selected);
}

TEST_F(UiTest, PointerEventsGoToTheTopMostTargetAndSelectionMoves) {
  std::vector<std::string> log;
  EventLog::out = &log;
  W("Canvas/Panel/Middle")->AddComponent<EventLog>();
  W("Canvas/Panel/Corner")->AddComponent<EventLog>();
  // A second image over the corner button takes its touches.
  Widget* cover = Widget::Create("Cover");
  // Joins the panel after the two buttons, which puts it on top of them for drawing and for hits.
  cover->transform().SetParent(&W("Canvas/Panel")->transform(), false);
  auto* rt = cover->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
  // At scale 1.125 this covers 67.5 x 225 pixels from the bottom left. The corner button reaches
  // from 11.25 to 123.75 across, so (30, 30) hits the cover and (100, 30) hits the button beside
  // it.
  rt->sizeDelta = {60, 200};
  cover->AddComponent<Image>();
  cover->AddComponent<EventLog>();
  env.Step();

  // The button comes before the log on its object: its down handler selects it first.
  Click(640, 360);
  // The press is delivered before the hover change of the same frame, which is why "down" comes
  // ahead of "enter".
  EXPECT_EQ(log,
            (std::vector<std::string>{"Middle.select", "Middle.down", "Middle.enter", "Middle.up", "Middle.click"}));
  log.clear();
  Click(30, 30);  // on the cover, over the corner button
  // The cover has no button and cannot take the selection, so pressing it only clears the old one.
  // The old target's exit comes before the new target's enter.
  EXPECT_EQ(log, (std::vector<std::string>{"Middle.deselect", "Cover.down", "Middle.exit", "Cover.enter", "Cover.up",
                                           "Cover.click"}));
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr);
  log.clear();
  Click(100, 30);  // the corner button beside the cover
  // No deselect appears, since the click on the cover had already left nothing selected.
  EXPECT_EQ(log, (std::vector<std::string>{"Corner.select", "Corner.down", "Cover.exit", "Corner.enter", "Corner.up",
                                           "Corner.click"}));
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), W("Canvas/Panel/Corner"));
  // The log is a local, so the shared pointer must be cleared before it goes out of scope.
  EventLog::out = nullptr;
}

TEST_F(UiTest, CanvasGroupsMultiplyAlphaDownTheTree) {
  auto* g = W("Canvas/Panel")->GetComponent<CanvasGroup>();
  g->alpha = 0.5f;
  auto* inner = W("Canvas/Panel/Middle")->AddComponent<CanvasGroup>();
  inner->alpha = 0.5f;
  // Alpha is the product along the ancestors: 0.5 x 0.5 = 0.25. Ignoring parent groups cuts the
  // chain at the inner group and leaves its own 0.5.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(W("Canvas/Panel/Middle/Label")), 0.25f);
  inner->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(W("Canvas/Panel/Middle/Label")), 0.5f);
  // A fully transparent group draws nothing of its subtree.
  inner->ignoreParentGroups = false;
  // Everything drawn in this scene lies below the panel, so the whole overlay must come out empty.
  // The inner group has to follow its parents again first, or the middle button would still be
  // drawn at 0.5.
  g->alpha = 0;
  env.Step();
  EXPECT_EQ(UISystem::Get()->overlayTriangles(), 0u);
}

TEST_F(UiTest, TheOverlayCarriesTheGraphicsInDrawingOrder) {
  const RenderFrame& f = RenderSystem::Get()->frame();
  ASSERT_FALSE(f.overlay.empty());
  // The middle image (no sprite) first, in its colour; the label's glyphs after it.
  const OverlayBatch* first = f.overlay.front();
  EXPECT_EQ(first->texture, nullptr);
  ASSERT_GE(first->vertices.size(), 4u);
  EXPECT_EQ(first->vertices[0].color, Color(0.2f, 0.4f, 0.6f, 0.8f));
  EXPECT_NEAR(first->vertices[0].position.x, 640 - 112.5f, 1e-3);
  // Neither image has a sprite, so a batch with both a texture and vertices can only come from the
  // label.
  bool glyphs = false;
  for (const OverlayBatch* b : f.overlay) glyphs = glyphs || (b->texture && !b->vertices.empty());
  EXPECT_TRUE(glyphs);
}

class TextTest : public EngineTest {
 protected:
  // Each call builds its own canvas without a scaler. The rectangle is fetched without being added
  // here, so this relies on adding a Text to provide one. Building the mesh before returning
  // brings the line count up to date with the text just set.
  Text* Make(const std::string& text, Vector2 size, int fontSize = 20) {
    Widget* c = Widget::Create("Canvas");
    c->AddComponent<Canvas>();
    Widget* w = Widget::Create("Text");
    w->transform().SetParent(&c->transform(), false);
    auto* t = w->AddComponent<Text>();
    w->GetComponent<RectTransform>()->sizeDelta = size;
    t->text = text;
    t->fontSize = fontSize;
    env.Step();
    t->Mesh();
    return t;
  }
};

TEST_F(TextTest, LinesBreakAtNewlinesAndWrapAtTheWidth) {
  Text* t = Make("one\ntwo", {400, 200});
  EXPECT_EQ(t->lineCount(), 2);
  Text* w = Make("a few words that need more than one line", {120, 400});
  // A lower bound rather than an exact count, as the number of lines depends on the font's glyph
  // widths.
  EXPECT_GE(w->lineCount(), 3);
  Text* o = Make("a few words that need more than one line", {120, 400});
  o->horizontalOverflow = HorizontalWrapMode::Overflow;
  // Marks the mesh stale after the wrap mode changed, so that the next Mesh call lays the text out
  // again.
  o->SetVerticesDirty();
  o->Mesh();
  EXPECT_EQ(o->lineCount(), 1);
  EXPECT_GT(o->preferredWidth(), 120);
}

TEST_F(TextTest, AlignmentPlacesTheGlyphsInTheBox) {
  Text* t = Make("Hi", {400, 100});
  // Rebuilds the mesh with the current alignment and returns its leftmost and rightmost vertex x.
  // The values are measured from the centre of the box, so a 400 wide box runs from -200 to 200;
  // the tolerances below leave room for the space around glyphs.
  auto xs = [&] {
    t->SetVerticesDirty();
    const auto& v = t->Mesh().vertices();
    float lo = 1e9f, hi = -1e9f;
    for (auto& p : v) lo = std::min(lo, p.position.x), hi = std::max(hi, p.position.x);
    return std::pair(lo, hi);
  };
  t->alignment = TextAnchor::UpperLeft;
  auto [l0, h0] = xs();
  EXPECT_NEAR(l0, -200, 4);
  t->alignment = TextAnchor::MiddleRight;
  auto [l1, h1] = xs();
  EXPECT_NEAR(h1, 200, 4);
  t->alignment = TextAnchor::MiddleCenter;
  auto [l2, h2] = xs();
  EXPECT_NEAR((l2 + h2) / 2, 0, 3);
}

TEST_F(TextTest, TruncatedTextDropsLinesThatDoNotFit) {
  Text* t = Make("1\n2\n3\n4\n5\n6", {100, 50}, 20);
  // Six lines of size 20 need about 120 units and the box is 50 high, so some must go, but at
  // least one has to remain.
  EXPECT_LT(t->lineCount(), 6);
  EXPECT_GE(t->lineCount(), 1);
}

class ImageTest : public EngineTest {
 protected:
  Image* Make(Vector2 size) {
    Widget* c = Widget::Create("Canvas");
    c->AddComponent<Canvas>();
    Widget* w = Widget::Create("Image");
    w->transform().SetParent(&c->transform(), false);
    auto* img = w->AddComponent<Image>();
    w->GetComponent<RectTransform>()->sizeDelta = size;
    env.Step();
    return img;
  }
  // Sums half the absolute cross product of two edges for each index triple, so winding does not
  // matter. A 100 x 100 quad gives 5000 + 5000. Overlapping triangles would be counted twice,
  // which makes doubled geometry show up as too large an area.
  static float Area(const VertexHelper& vh) {
    float a = 0;
    const auto& v = vh.vertices();
    const auto& i = vh.indices();
    for (size_t k = 0; k + 2 < i.size(); k += 3) {
      Vector3 p = v[i[k]].position, q = v[i[k + 1]].position, r = v[i[k + 2]].position;
      a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
  }
};

struct FillCase {
  FillMethod method;
  int origin;
  float amount;
  float expectedArea;  // of a 100 x 100 image; radial fills go by angle, not by area
};

TEST_F(ImageTest, FilledImagesCoverTheirFractionOfTheRectangle) {
  Image* img = Make({100, 100});
  img->type = ImageType::Filled;
  // The 0.7 radial case leaves out 108 degrees, swept from the middle of a side. The first 90
  // degrees take a quarter of the square, 2500, and the other 18 take 0.5 x 50 x 50 x tan 18,
  // about 406, so 10000 - 2906 = 7094. Half of a 90 degree fill from a corner stops at the
  // diagonal and covers 5000.
  const FillCase cases[] = {
      {FillMethod::Horizontal, 0, 0.3f, 3000}, {FillMethod::Vertical, 1, 0.5f, 5000},
      {FillMethod::Radial360, 2, 0.25f, 2500}, {FillMethod::Radial360, 0, 0.7f, 7094},
      {FillMethod::Radial90, 0, 0.5f, 5000},   {FillMethod::Radial180, 0, 1.0f, 10000},
      {FillMethod::Radial360, 0, 0.0f, 0},
  };
  for (const auto& c : cases) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    EXPECT_NEAR(Area(img->Mesh()), c.expectedArea, 1)
        << "method " << static_cast<int>(c.method) << " amount " << c.amount;
  }
}

TEST_F(ImageTest, SlicedImagesKeepTheirCornersAndMissingSpritesShowTheColour) {
  Image* img = Make({200, 100});
  img->color = Color(0, 1, 0, 1);
  const VertexHelper& plain = img->Mesh();
  ASSERT_EQ(plain.vertices().size(), 4u);
  EXPECT_EQ(plain.vertices()[0].color, Color(0, 1, 0, 1));
  auto tex = std::make_shared<Texture>(32, 32);
  // Borders of 8 on each side cut the image into three columns and three rows. Each of the nine
  // cells has four vertices of its own, hence 36.
  img->SetSprite(Sprite::Create(tex, {}, {8, 8, 8, 8}));
  img->type = ImageType::Sliced;
  const VertexHelper& sliced = img->Mesh();
  EXPECT_EQ(sliced.vertices().size(), 36u);  // nine quads
  // The bottom-left corner quad stays 8 x 8 units.
  EXPECT_FLOAT_EQ(sliced.vertices()[2].position.x - sliced.vertices()[0].position.x, 8);
  // Vertices 0 and 2 are opposite corners of the first quad, so their difference gives its full
  // width and height.
  EXPECT_FLOAT_EQ(sliced.vertices()[2].position.y - sliced.vertices()[0].position.y, 8);
  // The border ends 8 texels into a texture 32 wide: 8 / 32 = 0.25.
  EXPECT_FLOAT_EQ(sliced.vertices()[2].uv0.x, 0.25f);
}

}  // namespace
