#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/UISystem.h"
#include "tests/platform/ui/UiCanvasFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Logs the drag events that reach it.
class DragLog : public Component,
                public IInitializePotentialDragHandler,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler {
 public:
  std::vector<std::string> events;
  Vector2 lastPosition{0};
  void OnInitializePotentialDrag(PointerEventData&) override { events.push_back("potential"); }
  void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
  void OnDrag(PointerEventData& e) override {
    if (events.empty() || events.back() != "drag") events.push_back("drag");
    lastPosition = e.position;
  }
  void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};
REGISTER_COMPONENT(DragLog) {}

/// A scroll rect that hands drags across its own direction to the scroll rects above it.
class PassingScrollRect : public ScrollRect {
 public:
  bool routeToParent = false;
  void OnBeginDrag(PointerEventData& e) override {
    const Vector2 d = e.position - e.pressPosition;
    routeToParent = (!horizontal && std::fabs(d.x) > std::fabs(d.y)) || (!vertical && std::fabs(d.y) > std::fabs(d.x));
    if (routeToParent)
      ExecuteEvents::ExecuteAncestors<IBeginDragHandler>(widget(), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    else
      ScrollRect::OnBeginDrag(e);
  }
  void OnDrag(PointerEventData& e) override {
    if (routeToParent)
      ExecuteEvents::ExecuteAncestors<IDragHandler>(widget(), [&](IDragHandler& h) { h.OnDrag(e); });
    else
      ScrollRect::OnDrag(e);
  }
  void OnEndDrag(PointerEventData& e) override {
    if (routeToParent)
      ExecuteEvents::ExecuteAncestors<IEndDragHandler>(widget(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    else
      ScrollRect::OnEndDrag(e);
    routeToParent = false;
  }
  /// Moves the content and where the drag measures from, as content that grew at the top
  /// would have it.
  void Shift(float dy) {
    contentStartPosition.y += dy;
    content->SetAnchoredPosition(content->anchoredPosition + Vector2(0, dy));
  }
};
REGISTER_COMPONENT(PassingScrollRect) { t.Base<ScrollRect>(); }

class ScrollRectTest : public UiCanvasTest {
 protected:
  /// A 300 x 200 vertical scroll view in the middle of the screen; its content is 600 high,
  /// anchored to the top of the viewport.
  template <typename T = ScrollRect>
  T* MakeScrollView(Widget* parent = nullptr, const char* name = "Scroll") {
    Widget* s = Make(name, parent, {300, 200});
    Add<Image>(s)->color = Color(0, 0, 0, 0.2f);
    Widget* view = Make("Viewport", s);
    RT(view)->Stretch();
    Add<RectMask2D>(view);
    Widget* content = Make("Content", view);
    RectTransform* c = RT(content);
    c->anchorMin = {0, 1};
    c->anchorMax = {1, 1};
    c->pivot = {0.5f, 1};
    c->sizeDelta = {0, 600};
    auto* sr = Add<T>(s);
    sr->viewport = RT(view);
    sr->content = c;
    sr->horizontal = false;
    env.Step();
    return sr;
  }
  float ContentY(ScrollRect* s) { return s->content->anchoredPosition.y; }
};

TEST_F(ScrollRectTest, ADragPastTheEndOfAnElasticScrollRectSpringsBack) {
  ScrollRect* s = MakeScrollView();
  // At the top end: pulling down drags the content past it, ever less far.
  Drag({640, 360}, {640, 260}, 5, false);
  const float pulled = ContentY(s);
  EXPECT_LT(pulled, -5);
  EXPECT_GT(pulled, -100);
  Input::InjectPointer(false, 640, 260);
  env.Step();
  env.Step(60);
  EXPECT_NEAR(ContentY(s), 0, 0.5f);
  EXPECT_EQ(s->velocity(), Vector2(0));
  // Clamped: it stops at the end.
  s->movementType = MovementType::Clamped;
  Drag({640, 360}, {640, 260}, 5, false);
  EXPECT_EQ(ContentY(s), 0);
  Input::InjectPointer(false, 640, 260);
  env.Step();
  // Unrestricted: it follows the pointer and stays.
  s->movementType = MovementType::Unrestricted;
  Drag({640, 360}, {640, 260}, 5);
  env.Step(30);
  EXPECT_LT(ContentY(s), -70);
}

TEST_F(ScrollRectTest, InertiaCarriesTheContentOnAndStops) {
  ScrollRect* s = MakeScrollView();
  // A quick push up within the range.
  Drag({640, 300}, {640, 420}, 4);
  const float released = ContentY(s);
  EXPECT_GT(s->velocity().y, 100);
  env.Step(10);
  EXPECT_GT(ContentY(s), released);
  // The velocity falls to nothing and the content stays put.
  env.Step(600);
  EXPECT_EQ(s->velocity(), Vector2(0));
  const float rest = ContentY(s);
  env.Step(5);
  EXPECT_EQ(ContentY(s), rest);
  EXPECT_GE(rest, 0);
  EXPECT_LE(rest, 400.5f);
  // Without inertia the content stops where it was let go.
  s->SetVerticalNormalizedPosition(1);
  s->inertia = false;
  Drag({640, 300}, {640, 400}, 4);
  const float let = ContentY(s);
  env.Step(10);
  EXPECT_EQ(ContentY(s), let);
}

TEST_F(ScrollRectTest, NormalizedPositionsGoBothWays) {
  ScrollRect* s = MakeScrollView();
  EXPECT_NEAR(s->verticalNormalizedPosition(), 1, 1e-4);  // at the top
  s->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(ContentY(s), 400, 1e-3);
  EXPECT_NEAR(s->verticalNormalizedPosition(), 0, 1e-4);
  s->SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(ContentY(s), 300, 1e-3);
  EXPECT_NEAR(s->normalizedPosition().y, 0.25f, 1e-4);
  // Content that fits does not scroll.
  s->content->SetSizeDelta({0, 150});
  s->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(ContentY(s), 0, 1e-3);
}

TEST_F(ScrollRectTest, TheWheelScrollsBySensitivity) {
  ScrollRect* s = MakeScrollView();
  s->scrollSensitivity = 30;
  Input::InjectPointerMove(640, 360);
  Input::InjectScroll(0, -2);  // two notches toward the user: further down the list
  env.Step();
  EXPECT_NEAR(ContentY(s), 60, 1e-3);
  // Over nothing that scrolls, nothing happens.
  Input::InjectPointerMove(100, 100);
  Input::InjectScroll(0, -2);
  env.Step();
  EXPECT_NEAR(ContentY(s), 60, 1);
}

TEST_F(ScrollRectTest, AScrollbarShowsAndSetsThePosition) {
  ScrollRect* s = MakeScrollView();
  Widget* bar = Make("Bar", s->widget(), {20, 200});
  RT(bar)->anchoredPosition = {160, 0};
  Widget* area = Make("Area", bar);
  RT(area)->Stretch();
  Widget* handle = Make("Handle", area);
  RT(handle)->Stretch();
  Add<Image>(handle);
  auto* sb = Add<Scrollbar>(bar);
  sb->handleRect = RT(handle);
  sb->direction = ScrollbarDirection::BottomToTop;
  s->verticalScrollbar = sb;
  env.Step(2);
  EXPECT_NEAR(sb->size, 200.0f / 600.0f, 1e-3);
  EXPECT_NEAR(sb->value, 1, 1e-3);
  EXPECT_NEAR(RT(handle)->anchorMin.y, 2.0f / 3.0f, 1e-3);
  sb->SetValue(0);
  EXPECT_NEAR(ContentY(s), 400, 1e-3);
  // Scrolling the content moves the handle.
  s->SetVerticalNormalizedPosition(0.5f);
  env.Step();
  EXPECT_NEAR(sb->value, 0.5f, 1e-3);
  EXPECT_NEAR(RT(handle)->anchorMin.y, 1.0f / 3.0f, 1e-3);
  // Auto-hidden while the content fits.
  s->verticalScrollbarVisibility = ScrollbarVisibility::AutoHide;
  s->content->SetSizeDelta({0, 100});
  env.Step(2);
  EXPECT_FALSE(bar->activeSelf());
  s->content->SetSizeDelta({0, 600});
  env.Step(2);
  EXPECT_TRUE(bar->activeSelf());
}

TEST_F(ScrollRectTest, ADragBelowTheThresholdIsAClick) {
  ScrollRect* s = MakeScrollView();
  Widget* item = Make("Item", s->content->widget(), {200, 80});
  // In the middle of the content, in view once the list is half way down.
  Add<Image>(item);
  int clicks = 0;
  Add<Button>(item)->onClick.AddListener([&] { ++clicks; });
  s->SetVerticalNormalizedPosition(0.5f);
  env.Step();
  const Vector2 at = ScreenCentre(item);
  const float start = ContentY(s);
  // 6 pixels with a threshold of 10: a click, and the content stays.
  Drag(at, at + Vector2(0, 6), 3);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ContentY(s), start);
  // 40 pixels: a drag, the press is cancelled. The content follows from where the drag
  // began, 10 pixels on.
  Drag(at, at + Vector2(0, 40), 4);
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(ContentY(s), start + 30, 1e-3);
  EXPECT_EQ(item->GetComponent<Button>()->currentSelectionState() == SelectionState::Pressed, false);
}

TEST_F(ScrollRectTest, DragEventsGoToTheNearestHandlerAboveThePointer) {
  Widget* panel = Make("Panel", nullptr, {400, 300});
  auto* log = Add<DragLog>(panel);
  Widget* inner = Make("Inner", panel, {200, 100});
  Widget* leaf = Make("Leaf", inner, {100, 50});
  Add<Image>(leaf);
  env.Step();
  const Vector2 at = ScreenCentre(leaf);
  Drag(at, at + Vector2(30, 0), 3);
  EXPECT_EQ(log->events, (std::vector<std::string>{"potential", "begin", "drag", "end"}));
  EXPECT_EQ(log->lastPosition, at + Vector2(30, 0));
  // Below the threshold only the potential drag.
  log->events.clear();
  Drag(at, at + Vector2(4, 0), 2);
  EXPECT_EQ(log->events, (std::vector<std::string>{"potential"}));
  // The threshold is the event system's, in pixels.
  events->pixelDragThreshold = 3;
  log->events.clear();
  Drag(at, at + Vector2(4, 0), 2);
  EXPECT_EQ(log->events, (std::vector<std::string>{"potential", "begin", "drag", "end"}));
}

TEST_F(ScrollRectTest, ANestedScrollRectCanPassDragsToItsParents) {
  ScrollRect* outer = MakeScrollView();
  // A horizontal strip inside the vertical list.
  auto* inner = MakeScrollView<PassingScrollRect>(outer->content->widget(), "Strip");
  inner->horizontal = true;
  inner->vertical = false;
  RT(inner->widget())->anchoredPosition = {0, -100};
  RT(inner->widget())->sizeDelta = {200, 100};
  inner->content->anchorMin = inner->content->anchorMax = {0, 0.5f};
  inner->content->pivot = {0, 0.5f};
  inner->content->sizeDelta = {800, 100};
  outer->SetVerticalNormalizedPosition(0.5f);
  env.Step();
  const float outerStart = ContentY(outer);
  const float innerStart = inner->content->anchoredPosition.x;
  const Vector2 at = ScreenCentre(inner->widget());
  // Mainly up: the list scrolls, the strip stays.
  Drag(at, at + Vector2(5, 60), 4);
  EXPECT_GT(ContentY(outer), outerStart + 40);
  EXPECT_EQ(inner->content->anchoredPosition.x, innerStart);
  // Mainly sideways: the strip scrolls.
  env.Step(120);
  outer->SetVerticalNormalizedPosition(0.5f);
  env.Step();
  const float outerNow = ContentY(outer);
  const Vector2 at2 = ScreenCentre(inner->widget());
  Drag(at2, at2 - Vector2(60, 5), 4);
  EXPECT_LT(inner->content->anchoredPosition.x, innerStart - 40);
  EXPECT_NEAR(ContentY(outer), outerNow, 1e-3);
  EXPECT_FALSE(inner->routeToParent);
}

TEST_F(ScrollRectTest, ADerivedScrollRectMayMoveWhereTheDragMeasuresFrom) {
  auto* s = MakeScrollView<PassingScrollRect>();
  s->SetVerticalNormalizedPosition(0.5f);
  env.Step();
  const float start = ContentY(s);
  // The drag begins 10 pixels on and follows from there.
  Drag({640, 300}, {640, 330}, 3, false);
  EXPECT_NEAR(ContentY(s), start + 20, 1e-3);
  // Content grew above by 50 while the finger is down: the view stays on the same items.
  s->Shift(50);
  Input::InjectPointerMove(640, 340);
  env.Step();
  EXPECT_NEAR(ContentY(s), start + 50 + 30, 1e-3);
  Input::InjectPointer(false, 640, 330);
  env.Step();
}

TEST_F(ScrollRectTest, TheViewportClipsTheContentForDrawingAndTouches) {
  ScrollRect* s = MakeScrollView();
  Widget* below = Make("Below", s->content->widget(), {200, 80});
  RT(below)->anchoredPosition = {0, -200};  // below the viewport while the list is at the top
  Add<Image>(below);
  int clicks = 0;
  Add<Button>(below)->onClick.AddListener([&] { ++clicks; });
  env.Step();
  const Rect view = RT(s->viewport->widget())->screenRect();
  bool clipped = false;
  for (const OverlayBatch* b : RenderSystem::Get()->frame().overlay)
    if (b->clip && b->clipRect == view) clipped = true;
  EXPECT_TRUE(clipped);
  Click(ScreenCentre(below));
  EXPECT_EQ(clicks, 0);
  s->SetVerticalNormalizedPosition(0);
  env.Step();
  Click(ScreenCentre(below));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
