#include "framework/ui/GameEngineOnDragPropagator.h"
#include "framework/ui/GameEngineScrollIndicators.h"
#include "framework/ui/GameEngineScrollRect.h"
#include "framework/ui/GameEngineScrollRectNested.h"
#include "framework/ui/GameEngineScrollView.h"
#include "platform/core/Time.h"
#include "tests/framework/ui/ScrollViewFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameEngineScrollViewTest : public ScrollViewTest {
 protected:
  /// A vertical list: a 300 x 200 view over six 100-high items (content 600 high). With the
  /// content centred (0) the view shows 200..400 from the top; the top shows at -200 and
  /// the bottom at +200.
  GameEngineScrollView* MakeVertical(int count = 6, float itemHeight = 100) {
    sr = MakeScroll(true, {300, 200}, count, {300, itemHeight});
    view = Add<GameEngineScrollView>(scroll);
    env.Step();
    return view;
  }
  /// Frames until the content stops gliding (at most `limit`).
  void Settle(int limit = 600) {
    for (int i = 0; i < limit && (view->lerp || view->dragEnd || sr->velocity() != Vector2(0)); ++i) env.Step();
  }
  ScrollRect* sr = nullptr;
  GameEngineScrollView* view = nullptr;
};

TEST_F(GameEngineScrollViewTest, SetUpFindsTheScrollRectItsViewportAndContent) {
  MakeVertical();
  EXPECT_EQ(view->scrollRect.Get(), sr);
  EXPECT_EQ(view->rectTransformScrollRect.Get(), RT(scroll));
  EXPECT_EQ(view->rectTransformViewport.Get(), RT(viewport));
  EXPECT_EQ(view->contentRectTransform.Get(), RT(content));
  EXPECT_EQ(view->content.Get(), RT(content));
  EXPECT_EQ(view->focusableNodes.size(), 6u);
  EXPECT_TRUE(view->snapToCenter);
  EXPECT_FLOAT_EQ(view->scrollSpeedOnFocusSelect, 10);
  EXPECT_FLOAT_EQ(view->scrollSpeedOnSnap, 2);
  EXPECT_FLOAT_EQ(view->scrollSpeed, 10);
}

TEST_F(GameEngineScrollViewTest, AChildAlreadyInViewOnlyMarksTheScrollDone) {
  MakeVertical();
  view->EnsureVisible(items[2]);  // 200..300 from the top, inside 200..400
  EXPECT_TRUE(view->scrollDone);
  EXPECT_FALSE(view->lerp);
  env.Step(5);
  EXPECT_EQ(ContentAt(1), 0);
}

TEST_F(GameEngineScrollViewTest, EnsureVisibleGlidesTheChildJustIntoView) {
  MakeVertical();
  // Item 5 (500..600 from the top) lies below: its bottom comes to the view's bottom.
  view->EnsureVisible(items[5]);
  EXPECT_FALSE(view->scrollDone);
  EXPECT_TRUE(view->lerp);
  EXPECT_FLOAT_EQ(view->lerpTarget.y, 200);
  env.Step();
  EXPECT_NEAR(ContentAt(1), 200 * 10.0f / 60.0f, 1e-3);  // speed 10 per second
  Settle();
  EXPECT_FLOAT_EQ(ContentAt(1), 200);
  // Item 0 lies above: its top comes to the view's top.
  view->EnsureVisible(items[0]);
  EXPECT_FLOAT_EQ(view->lerpTarget.y, -200);
  // Nothing to show: nothing changes.
  view->lerp = false;
  view->EnsureVisible(nullptr);
  EXPECT_FALSE(view->lerp);
  EXPECT_FLOAT_EQ(view->lerpTarget.y, -200);
}

TEST_F(GameEngineScrollViewTest, SelectingAButtonInAChildScrollsThatChildIntoViewOnce) {
  MakeVertical();
  Widget* second = Make("Second", items[5], {20, 20});
  Add<Button>(second);
  view->scrollSpeed = 2;
  Select(Child(items[5], "Button"));
  env.Step();
  EXPECT_FLOAT_EQ(view->scrollSpeed, 10);
  EXPECT_EQ(view->lastFocusedWidget.Get(), items[5]);
  Settle();
  EXPECT_FLOAT_EQ(ContentAt(1), 200);
  // Another button of the same child: no second scroll.
  RT(content)->SetAnchoredPosition({0, 0});
  Select(second);
  env.Step(30);
  EXPECT_EQ(ContentAt(1), 0);
  // A button of another child scrolls again.
  Select(Child(items[0], "Button"));
  env.Step();
  Settle();
  EXPECT_FLOAT_EQ(ContentAt(1), -200);
}

TEST_F(GameEngineScrollViewTest, ASelectionOutsideTheContentLeavesTheListAlone) {
  MakeVertical();
  Widget* outside = Make("Outside", nullptr, {50, 50});
  RT(outside)->anchoredPosition = {400, 0};
  Add<Image>(outside);
  Add<Button>(outside);
  Select(Child(items[5], "Button"));
  env.Step(3);
  ASSERT_TRUE(view->lerp);
  // The glide toward item 5 goes on, and item 5 stays the one scrolled to.
  Select(outside);
  Settle();
  EXPECT_FLOAT_EQ(ContentAt(1), 200);
  EXPECT_EQ(view->lastFocusedWidget.Get(), items[5]);
}

TEST_F(GameEngineScrollViewTest, AfterScrollingToASelectionANewSelectionIsWaitedFor) {
  MakeVertical();
  Select(Child(items[2], "Button"));  // in view: done
  env.Step();
  EXPECT_TRUE(view->scrollDone);
  // While done, only a selection made in this frame is looked at.
  env.Step(3);
  EXPECT_TRUE(view->scrollDone);
  Select(Child(items[5], "Button"));
  env.Step();
  EXPECT_FALSE(view->scrollDone);
  EXPECT_TRUE(view->lerp);
}

TEST_F(GameEngineScrollViewTest, AGlideWhileTheGameIsPausedMovesOnlyOnRealTime) {
  for (bool unscaled : {false, true}) {
    SCOPED_TRACE(unscaled ? "unscaled" : "game time");
    if (scroll) DestroyImmediate(scroll);
    MakeVertical();
    view->useUnscaledDeltaTime = unscaled;
    Time::SetTimeScale(0);
    view->EnsureVisible(items[5]);
    env.Step(3);
    Time::SetTimeScale(1);
    if (unscaled)
      EXPECT_GT(ContentAt(1), 50);
    else
      EXPECT_EQ(ContentAt(1), 0);
  }
}

TEST_F(GameEngineScrollViewTest, ScrollGoesToTheBeginningOrTheEndOfEitherAxis) {
  struct Case {
    bool vertical;
    ScrollTo where;
    float expected;
  };
  // Vertical: the top at -200, the bottom at +200; horizontal: the left end at +200.
  const Case cases[] = {{true, ScrollTo::Beginning, -200},
                        {true, ScrollTo::End, 200},
                        {false, ScrollTo::Beginning, 200},
                        {false, ScrollTo::End, -200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical " : "horizontal ") << static_cast<int>(c.where));
    if (scroll) DestroyImmediate(scroll);
    sr = MakeScroll(c.vertical, c.vertical ? Vector2(300, 200) : Vector2(200, 300), 6,
                    c.vertical ? Vector2(300, 100) : Vector2(100, 300));
    view = Add<GameEngineScrollView>(scroll);
    env.Step();
    const int axis = c.vertical ? 1 : 0;
    view->Scroll(c.where, false);
    EXPECT_FLOAT_EQ(ContentAt(axis), c.expected);
    env.Step();
    // The view shows the first (or last) item whole.
    Widget* shown = items[c.where == ScrollTo::Beginning ? 0 : 5];
    const Rect window = RT(viewport)->screenRect(), item = RT(shown)->screenRect();
    EXPECT_GE(item.x, window.x - 0.01f);
    EXPECT_LE(item.xMax(), window.xMax() + 0.01f);
    EXPECT_GE(item.y, window.y - 0.01f);
    EXPECT_LE(item.yMax(), window.yMax() + 0.01f);
    // Animated, it glides there.
    view->Scroll(c.where == ScrollTo::Beginning ? ScrollTo::End : ScrollTo::Beginning, true);
    Settle();
    EXPECT_FLOAT_EQ(ContentAt(axis), -c.expected);
  }
}

TEST_F(GameEngineScrollViewTest, ContentShorterThanTheViewAlwaysRestsInTheMiddle) {
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    if (scroll) DestroyImmediate(scroll);
    // A view 800 long over content 400 long.
    sr = MakeScroll(vertical, vertical ? Vector2(300, 800) : Vector2(800, 300), 4,
                    vertical ? Vector2(300, 100) : Vector2(100, 300));
    view = Add<GameEngineScrollView>(scroll);
    env.Step();
    const int axis = vertical ? 1 : 0;
    for (float v : {0.0f, 0.3f, 1.0f}) {
      view->SetVerticalNormalizedPosition(v);
      EXPECT_EQ(view->lerpTarget[axis], 0);
    }
    Settle();
    // Let go after a drag: no end is marked and the content settles in the middle.
    const Vector2 c = ScrollCentre();
    Drag(c, c + Vector2(0, 60), 6, false);
    Drag(c + Vector2(0, 60), c, 6);
    EXPECT_FALSE(view->reachedMin);
    EXPECT_FALSE(view->reachedMax);
    Settle();
    EXPECT_FALSE(view->reachedMin);
    EXPECT_FALSE(view->reachedMax);
    EXPECT_NEAR(ContentAt(axis), 0, 0.01f);
  }
}

TEST_F(GameEngineScrollViewTest, DraggedPastTheEndTheContentSpringsBackThenSettles) {
  MakeVertical();
  view->Scroll(ScrollTo::Beginning, false);
  env.Step();
  // Pull the top down past its end and let go.
  const Vector2 c = ScrollCentre();
  Drag(c, c - Vector2(0, 120), 6);
  EXPECT_LT(ContentAt(1), -210);
  env.Step();
  EXPECT_TRUE(view->reachedMin);
  EXPECT_FLOAT_EQ(view->scrollSpeed, view->scrollSpeedOnSnap);
  Settle();
  EXPECT_FALSE(view->dragEnd);
  EXPECT_NEAR(ContentAt(1), -200, 0.01f);
  // And past the other end.
  view->Scroll(ScrollTo::End, false);
  env.Step();
  Drag(c, c + Vector2(0, 120), 6);
  env.Step();
  EXPECT_TRUE(view->reachedMax);
  EXPECT_FALSE(view->reachedMin);
  Settle();
  EXPECT_NEAR(ContentAt(1), 200, 0.01f);
}

TEST_F(GameEngineScrollViewTest, AfterADragTheListSettlesOnTheChildInTheMiddle) {
  MakeVertical();
  sr->inertia = false;
  // Content up by 60: the middle of the view is 360 from the top, in item 3 (300..400).
  const Vector2 c = ScrollCentre();
  Drag(c, c + Vector2(0, 60 + 10), 7);  // the first 10 pixels start the drag
  EXPECT_NEAR(ContentAt(1), 60, 0.5f);
  Settle();
  EXPECT_NEAR(ContentAt(1), 50, 0.01f);  // item 3's centre in the middle
}

TEST_F(GameEngineScrollViewTest, TheSnapAfterADragStopsAtTheEnds) {
  // Ten items 60 high (content 600): at the bottom end (+200) the middle of the view is
  // 500 from the top, in item 8 (480..540), whose centre lies past the end.
  MakeVertical(10, 60);
  sr->inertia = false;
  const Vector2 c = ScrollCentre();
  Drag(c, c + Vector2(0, 190 + 10), 20);  // the first 10 pixels start the drag
  EXPECT_NEAR(ContentAt(1), 190, 0.5f);
  Settle();
  EXPECT_FALSE(view->lerp);
  EXPECT_NEAR(ContentAt(1), 200, 0.01f);
  // The same at the top end (-200): the middle is 110 from the top, in item 1 (60..120).
  Drag(c, c - Vector2(0, 390 + 10), 40);
  EXPECT_NEAR(ContentAt(1), -190, 0.5f);
  Settle();
  EXPECT_FALSE(view->lerp);
  EXPECT_NEAR(ContentAt(1), -200, 0.01f);
}

TEST_F(GameEngineScrollViewTest, AHorizontalListSettlesOnTheChildUnderTheMiddle) {
  // Items 100, 300, 100, 100, 100 wide (content 700) in a view 200 wide: item 1 spans
  // 100..400 from the left.
  sr = MakeScroll(false, {200, 300}, 5, {100, 300});
  RT(content)->sizeDelta.x = 700;
  RT(items[1])->sizeDelta.x = 300;
  RT(items[1])->anchoredPosition.x = 250;
  for (int i = 2; i < 5; ++i) RT(items[static_cast<size_t>(i)])->anchoredPosition.x = 450.0f + 100.0f * (i - 2);
  sr->inertia = false;
  view = Add<GameEngineScrollView>(scroll);
  env.Step();
  // Content left by 10: the middle of the view is 360 from the left, inside item 1.
  const Vector2 c = ScrollCentre();
  Drag(c, c - Vector2(10 + 10, 0), 4);
  EXPECT_NEAR(ContentAt(0), -10, 0.5f);
  Settle();
  EXPECT_NEAR(ContentAt(0), 100, 0.01f);  // item 1's centre (250 from the left) in the middle
  EXPECT_NEAR(ScreenCentre(items[1]).x, c.x, 0.01f);
}

TEST_F(GameEngineScrollViewTest, SnapToCenterNodeTakesTheNearestChildWhenNoneHoldsTheMiddle) {
  MakeVertical();
  // Items 2 and 3 switched off: the middle (300 from the top) lies in the gap; item 1's end
  // (200) and item 4's start (400) are equally near, and the earlier one wins.
  items[2]->SetActive(false);
  items[3]->SetActive(false);
  env.Step();
  view->SnapToCenterNode();
  EXPECT_FLOAT_EQ(view->lerpTarget.y, 150 - 300);
  // The middle at 380: item 4's start is nearest.
  RT(content)->SetAnchoredPosition({0, 80});
  view->SnapToCenterNode();
  EXPECT_FLOAT_EQ(view->lerpTarget.y, 450 - 300);
}

TEST_F(GameEngineScrollViewTest, GetNodeRectMeasuresFromTheContentsTopLeft) {
  MakeVertical();
  const Rect r = view->GetNodeRect(RT(items[3]));
  EXPECT_EQ(r, (Rect{0, 300, 300, 100}));
}

class ScrollViewSceneDataTest : public EngineTest {};

TEST_F(ScrollViewSceneDataTest, ScrollViewsArePlacedBySceneData) {
  env.LoadSceneText("List", R"({"objects": [
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Scroll", "components": [
         {"type": "RectTransform", "sizeDelta": [300, 200]},
         {"type": "GameEngineScrollRectNested", "content": {"ref": "Canvas/Scroll/Viewport/Content"},
          "viewport": {"ref": "Canvas/Scroll/Viewport"}, "horizontal": false},
         {"type": "GameEngineScrollView", "scrollSpeedOnFocusSelect": 4, "scrollSpeedOnSnap": 3,
          "useUnscaledDeltaTime": true}],
       "children": [{"name": "Viewport", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         {"type": "RectMask2D"}],
         "children": [{"name": "Content", "components": [{"type": "RectTransform", "sizeDelta": [300, 600]}]}]}]},
      {"name": "Dots", "components": [{"type": "RectTransform"},
         {"type": "GameEngineScrollIndicators", "colorSelected": [1, 0, 0], "simulatePages": 3}]}]}]})");
  auto* v = Widget::Find("Canvas/Scroll")->GetComponent<GameEngineScrollView>();
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v->scrollSpeedOnFocusSelect, 4);
  EXPECT_FLOAT_EQ(v->scrollSpeedOnSnap, 3);
  EXPECT_TRUE(v->useUnscaledDeltaTime);
  EXPECT_NE(dynamic_cast<GameEngineScrollRectNested*>(v->scrollRect.Get()), nullptr);
  EXPECT_EQ(v->contentRectTransform.Get(),
            Widget::Find("Canvas/Scroll/Viewport/Content")->GetComponent<RectTransform>());
  auto* dots = Widget::Find("Canvas/Dots")->GetComponent<GameEngineScrollIndicators>();
  EXPECT_EQ(dots->colorSelected, Color::Red());
  EXPECT_EQ(dots->simulatePages, 3);
}

// ---------------------------------------------------------------------------------------
// Nested scroll rects

class NestedScrollRectTest : public ScrollViewTest {};

TEST_F(NestedScrollRectTest, ADragAcrossANestedListGoesToTheEnclosingList) {
  // An outer vertical list; its first item holds a horizontal list of its own.
  ScrollRect* outer = MakeScroll(true, {300, 200}, 6, {300, 100});
  Widget* outerContent = content;
  Widget* holder = items[2];  // in view
  Widget* innerView = Make("InnerView", holder, {300, 100});
  Add<Image>(innerView)->color = Color(0, 0, 0, 0.1f);
  Widget* innerContent = Make("InnerContent", innerView, {900, 100});
  auto* inner = Add<GameEngineScrollRectNested>(innerView);
  inner->content = RT(innerContent);
  inner->vertical = false;
  outer->inertia = inner->inertia = false;
  outer->movementType = inner->movementType = MovementType::Unrestricted;
  env.Step();
  const Vector2 c = ScreenCentre(innerView);
  // Mainly vertical: the outer list moves, the inner one stays.
  Drag(c, c + Vector2(5, 60), 6);
  EXPECT_NEAR(RT(outerContent)->anchoredPosition.y, 50, 1);
  EXPECT_EQ(RT(innerContent)->anchoredPosition.x, 0);
  EXPECT_FALSE(inner->routeToParent);
  // Mainly horizontal: the inner list moves.
  const Vector2 c2 = ScreenCentre(innerView);
  Drag(c2, c2 - Vector2(60, 5), 6);
  EXPECT_NEAR(RT(innerContent)->anchoredPosition.x, -50, 1);
  EXPECT_NEAR(RT(outerContent)->anchoredPosition.y, 50, 1);
}

// ---------------------------------------------------------------------------------------
// Drag propagator

/// Writes down the drag notifications it is handed.
class PropagatedDragLog : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  std::string log;
  void OnBeginDrag(PointerEventData&) override { log += "b"; }
  void OnDrag(PointerEventData&) override { log += "d"; }
  void OnEndDrag(PointerEventData&) override { log += "e"; }
};
REGISTER_COMPONENT(PropagatedDragLog) {}

class GameEngineOnDragPropagatorTest : public ScrollViewTest {};

TEST_F(GameEngineOnDragPropagatorTest, EachThresholdInUseMustBePassed) {
  struct Case {
    const char* name;
    float straight, across, upDown;
    Vector2 moved;
    bool reached;
  };
  const Case cases[] = {
      {"none in use", 0, 0, 0, {0, 0}, true},        {"straight, short", 20, 0, 0, {12, 12}, false},
      {"straight, far", 20, 0, 0, {15, 15}, true},   {"across, short", 0, 30, 0, {-29, 100}, false},
      {"across, far", 0, 30, 0, {-30, 0}, true},     {"up or down, short", 0, 0, 30, {100, 29}, false},
      {"up or down, far", 0, 0, 30, {0, -31}, true}, {"both, one short", 0, 30, 30, {40, 10}, false},
  };
  Widget* w = Make("Handle");
  auto* p = Add<GameEngineOnDragPropagator>(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p->threshold = c.straight;
    p->thresholdHorizonal = c.across;
    p->thresholdVertical = c.upDown;
    PointerEventData e(events);
    e.pressPosition = {300, 200};
    e.position = e.pressPosition + c.moved;
    EXPECT_EQ(p->ThresholdReached(e), c.reached);
  }
}

TEST_F(GameEngineOnDragPropagatorTest, DragsReachTheTargetsOncePastTheThreshold) {
  Widget* handle = Make("Handle", nullptr, {200, 200});
  Add<Image>(handle);
  auto* p = Add<GameEngineOnDragPropagator>(handle);
  auto* first = Add<PropagatedDragLog>(Make("First"));
  auto* second = Add<PropagatedDragLog>(Make("Second"));
  p->targets = {first, second};
  p->thresholdVertical = 40;
  const Vector2 c = ScreenCentre(handle);
  // A sideways drag never passes the vertical threshold: no target hears of it.
  Drag(c, c + Vector2(80, 10), 8);
  EXPECT_EQ(first->log, "");
  EXPECT_FALSE(p->beginCalled);
  // Up by 60 in 6 steps: the drag starts at 10 and passes 40 at the fourth step, where the
  // targets begin and then follow every step to the end.
  Drag(c, c + Vector2(0, 60), 6);
  EXPECT_EQ(first->log, "bddde");
  EXPECT_EQ(second->log, first->log);
  EXPECT_FALSE(p->beginCalled);
}

// ---------------------------------------------------------------------------------------
// Page indicators

class GameEngineScrollIndicatorsTest : public UiCanvasTest {
 protected:
  GameEngineScrollIndicators* MakeDots() {
    holder = Make("Dots", nullptr, {200, 20});
    Widget* first = Make("Dot", holder, {10, 10});
    first->transform().SetLocalScale({0.5f, 0.5f, 1});
    Add<Image>(first);
    auto* d = Add<GameEngineScrollIndicators>(holder);
    d->colorSelected = Color::Red();
    d->colorNotSelected = Color(0.5f, 0.5f, 0.5f);
    return d;
  }
  Widget* Dot(int i) { return holder->transform().GetChild(i)->widget(); }
  Widget* holder = nullptr;
};

TEST_F(GameEngineScrollIndicatorsTest, DotsFollowThePagesAndHideForASinglePage) {
  GameEngineScrollIndicators* d = MakeDots();
  EXPECT_EQ(d->content.Get(), RT(holder));
  d->SetPage(1, 3);
  ASSERT_EQ(holder->transform().childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Dot(i)->activeSelf());
    EXPECT_EQ(Dot(i)->transform().localScale(), Vector3(0.5f, 0.5f, 1));
    EXPECT_EQ(Dot(i)->GetComponent<Image>()->color, i == 1 ? Color::Red() : Color(0.5f, 0.5f, 0.5f));
  }
  // Fewer pages hide the dots beyond them; one page hides them all.
  d->SetPage(0, 2);
  EXPECT_TRUE(Dot(1)->activeSelf());
  EXPECT_FALSE(Dot(2)->activeSelf());
  d->SetPage(0, 1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Dot(i)->activeSelf());
  // Dots are copied again from the hidden first one when pages grow.
  d->SetPage(3, 4);
  ASSERT_EQ(holder->transform().childCount(), 4);
  EXPECT_TRUE(Dot(3)->activeSelf());
  EXPECT_EQ(Dot(3)->GetComponent<Image>()->color, Color::Red());
}

// ---------------------------------------------------------------------------------------
// The steady scroll rect

class GameEngineScrollRectTest : public ScrollViewTest {};

TEST_F(GameEngineScrollRectTest, ContentThatGrowsAtTheTopKeepsWhatWasInView) {
  // Content hung from the top of the view (0 shows its top), growing upwards as items are
  // put in front of the others.
  auto* s = MakeScroll<GameEngineScrollRect>(true, {300, 200}, 6, {300, 100});
  s->inertia = false;
  RectTransform* c = RT(content);
  c->anchorMin = c->anchorMax = {0.5f, 1};
  c->pivot = {0.5f, 1};
  c->SetAnchoredPosition({0, 100});
  env.Step();
  // Item 2 (200..300 from the top) in the lower half of the view, then 150 added above it.
  const float recorded = s->RecordScroll();
  EXPECT_FLOAT_EQ(recorded, 600);
  const float itemTop = RT(items[2])->screenRect().yMax();
  c->SetSizeDelta({300, 750});
  for (Widget* w : items) RT(w)->anchoredPosition.y -= 150;
  s->ApplyScroll(recorded);
  EXPECT_FLOAT_EQ(ContentAt(1), 250);
  env.Step();
  EXPECT_NEAR(RT(items[2])->screenRect().yMax(), itemTop, 0.01f);
  // During a drag the content goes on from the moved place.
  const Vector2 p = ScrollCentre();
  Drag(p, p + Vector2(0, 30), 3, false);  // 20 past the drag threshold
  EXPECT_NEAR(ContentAt(1), 270, 0.01f);
  const float height = s->RecordScroll();
  c->SetSizeDelta({300, 800});
  s->ApplyScroll(height);
  EXPECT_NEAR(ContentAt(1), 320, 0.01f);
  Input::InjectPointerMove(p.x, p.y + 40);
  env.Step();
  EXPECT_NEAR(ContentAt(1), 330, 0.01f);
  Input::InjectPointer(false, p.x, p.y + 40);
  env.Step();
  // Content no taller than the scroll rect stays put.
  const float before = ContentAt(1);
  c->SetSizeDelta({300, 150});
  s->ApplyScroll(100);
  EXPECT_FLOAT_EQ(ContentAt(1), before);
}

}  // namespace
