#include "framework/ui/GameEngineScrollIndicators.h"
#include "framework/ui/GameEngineSnapScrollView.h"
#include "framework/ui/IGameEngineSnapScrollViewSelection.h"
#include "platform/ui/LayoutElement.h"
#include "tests/framework/ui/ScrollViewFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

/// Reports a fixed item as selected and counts presses of the items' buttons.
class SnapSelectionStub : public Component, public IGameEngineSnapScrollViewSelection {
 public:
  int selected = -1;
  int GameEngineSnapScrollViewGetSelectedIndex(GameEngineSnapScrollView*) override { return selected; }
};
REGISTER_COMPONENT(SnapSelectionStub) {}

class SnapScrollViewTest : public ScrollViewTest {
 protected:
  /// `count` items of 100 x 100 in a view of `visible` items, along the axis.
  GameEngineSnapScrollView* MakeSnap(bool vertical, int count, int visible = 1) {
    const float length = 100.0f * static_cast<float>(visible);
    sr = MakeScroll(vertical, vertical ? Vector2(100, length) : Vector2(length, 100), count, {100, 100});
    sr->inertia = false;
    snap = Add<GameEngineSnapScrollView>(scroll);
    snap->itemsVisibleAtOnce = visible;
    snap->onPageChange.AddListener(
        [this](int page, Transform* item) { reported.emplace_back(page, item ? item->widget() : nullptr); });
    env.Step();
    return snap;
  }
  /// Frames until the glide has ended.
  void Settle(int limit = 300) {
    for (int i = 0; i < limit && snap->lerp; ++i) env.Step();
  }
  /// The item whose centre lies in the middle of the view, or null.
  Widget* ItemInView() const {
    const Vector2 centre = ScreenCentre(viewport);
    for (Widget* w : items)
      if (glm::length(ScreenCentre(w) - centre) < 0.5f) return w;
    return nullptr;
  }
  /// Presses the named buttons in the next frame (the list being the selected control).
  void PressButton(const std::string& name) {
    pressed = {name};
    ScrollViewInput::SetQueries({nullptr, [this](std::string_view n) { return pressed.count(std::string(n)) > 0; }});
    Select(scroll);
    env.Step();
    pressed.clear();
  }
  /// Dot colours: true for the selected one, per active dot.
  std::vector<bool> Dots(GameEngineScrollIndicators* d) const {
    std::vector<bool> out;
    Transform* holder = d->content->transform();
    for (int i = 0; i < holder->childCount(); ++i) {
      Widget* dot = holder->GetChild(i)->widget();
      if (dot->activeSelf()) out.push_back(dot->GetComponent<Image>()->color == d->colorSelected);
    }
    return out;
  }
  GameEngineScrollIndicators* MakeDots() {
    Widget* holder = Make("Dots", nullptr, {100, 10});
    Add<Image>(Make("Dot", holder, {10, 10}));
    auto* d = Add<GameEngineScrollIndicators>(holder);
    d->colorSelected = Color::Red();
    d->colorNotSelected = Color::White();
    return d;
  }

  ScrollRect* sr = nullptr;
  GameEngineSnapScrollView* snap = nullptr;
  std::vector<std::pair<int, Widget*>> reported;
  std::set<std::string> pressed;
};

TEST_F(SnapScrollViewTest, PagesFollowTheItemsAndTheItemsVisibleAtOnce) {
  struct Case {
    int count, visible, pages;
  };
  const Case cases[] = {{5, 1, 5}, {8, 3, 6}, {2, 3, 1}, {0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " items, " << c.visible << " visible");
    if (scroll) DestroyImmediate(scroll);
    MakeSnap(false, c.count, c.visible);
    EXPECT_EQ(snap->countItems, c.count);
    EXPECT_EQ(snap->pages, c.pages);
    EXPECT_FLOAT_EQ(snap->itemSize, 100);
    EXPECT_FLOAT_EQ(RT(content)->size().x, 100.0f * static_cast<float>(c.count));
  }
}

TEST_F(SnapScrollViewTest, GoingToAPageShowsItsItemOnEitherAxis) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    if (scroll) DestroyImmediate(scroll);
    reported.clear();
    MakeSnap(vertical, 5);
    EXPECT_EQ(ItemInView(), items[0]);
    // At once, then gliding; a page beyond the last is the last.
    snap->ScrollTo(2, true);
    env.Step();
    EXPECT_EQ(ItemInView(), items[2]);
    EXPECT_EQ(snap->CurrentPage(), 2);
    snap->ScrollTo(9, false);
    EXPECT_EQ(snap->selectedPage, 4);
    Settle();
    EXPECT_EQ(ItemInView(), items[4]);
    EXPECT_EQ(snap->CurrentPage(), 4);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), std::make_pair(4, items[4]));
    EXPECT_EQ(snap->selectedTransform.Get(), items[4]);
    // The anchor of a page is where the content rests at it.
    EXPECT_NEAR(RT(content)->transform()->localPosition()[vertical ? 1 : 0],
                snap->pagesAnchorPosition[4][vertical ? 1 : 0], 0.01f);
    // Next and back, beginning and end.
    snap->ScrollPrev();
    Settle();
    EXPECT_EQ(ItemInView(), items[3]);
    snap->ScrollTo(ScrollTo::Beginning, true);
    env.Step();
    EXPECT_EQ(ItemInView(), items[0]);
    snap->ScrollTo(ScrollTo::End, true);
    env.Step();
    EXPECT_EQ(ItemInView(), items[4]);
  }
}

TEST_F(SnapScrollViewTest, AQuickFlickMovesAScreenAndASlowDragSnapsBack) {
  struct Case {
    const char* name;
    float dx;    // pointer movement along the list (pixels)
    int frames;  // frames the drag takes
    int page;    // the page after it, from page 2
  };
  const Case cases[] = {
      {"flick left", -30, 5, 3},
      {"flick right", 30, 5, 1},
      {"slow left", -30, 20, 2},
      {"slow, far left", -70, 30, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (scroll) DestroyImmediate(scroll);
    MakeSnap(false, 5);
    snap->ScrollTo(2, true);
    env.Step();
    const Vector2 p = ScrollCentre();
    Drag(p, p + Vector2(c.dx, 0), c.frames);
    Settle();
    EXPECT_EQ(snap->selectedPage, c.page);
    EXPECT_EQ(ItemInView(), items[static_cast<size_t>(c.page)]);
  }
}

TEST_F(SnapScrollViewTest, AFlickOnAVerticalListMovesTowardsTheItemsItUncovers) {
  MakeSnap(true, 5);
  // Pushing the list up (screen y grows upwards) shows the items below: the next page.
  const Vector2 p = ScrollCentre();
  Drag(p, p + Vector2(0, 30), 5);
  Settle();
  EXPECT_EQ(snap->selectedPage, 1);
  EXPECT_EQ(ItemInView(), items[1]);
  Drag(p, p + Vector2(0, -30), 5);
  Settle();
  EXPECT_EQ(snap->selectedPage, 0);
}

TEST_F(SnapScrollViewTest, AutoLayoutGivesEveryItemTheItemSize) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    if (scroll) DestroyImmediate(scroll);
    MakeSnap(vertical, 4, 2);
    // Switched on later: the next frame rebuilds and sizes the items.
    snap->autoLayoutChildren = true;
    env.Step();
    EXPECT_TRUE(snap->cachedAutoLayoutChildren);
    for (Widget* w : items) {
      const auto* e = w->GetComponent<LayoutElement>();
      ASSERT_NE(e, nullptr);
      EXPECT_FLOAT_EQ(vertical ? e->minHeight : e->minWidth, 100);
      EXPECT_FLOAT_EQ(vertical ? e->minWidth : e->minHeight, 0);
    }
  }
}

TEST_F(SnapScrollViewTest, SwitchingAnItemOnRebuildsThePagesInTheNextFrame) {
  MakeSnap(false, 5);
  items[4]->SetActive(false);
  env.Step();
  EXPECT_EQ(snap->pages, 4);
  items[4]->SetActive(true);
  env.Step();
  EXPECT_EQ(snap->pages, 5);
  EXPECT_EQ(snap->countItems, 5);
  // A page past the end after a rebuild is the last page.
  snap->ScrollTo(4, true);
  items[4]->SetActive(false);
  items[3]->SetActive(false);
  env.Step();
  EXPECT_EQ(snap->selectedPage, 2);
  EXPECT_EQ(ItemInView(), items[2]);
}

TEST_F(SnapScrollViewTest, IndicatorsMarkThePageInOneOrderOnBothAxes) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    if (scroll) DestroyImmediate(scroll);
    MakeSnap(vertical, 4);
    GameEngineScrollIndicators* dots = MakeDots();
    snap->scrollIndicators = dots;
    // A rebuild on page 0 and a page change to page 0 mark the same dot.
    snap->RebuildContent();
    EXPECT_EQ(Dots(dots), (std::vector<bool>{true, false, false, false}));
    snap->ScrollTo(2, true);
    snap->ScrollTo(0, true);
    EXPECT_EQ(Dots(dots), (std::vector<bool>{true, false, false, false}));
    // The dot of a page names the item reported for it.
    snap->ScrollTo(1, false);
    Settle();
    EXPECT_EQ(Dots(dots), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(reported.back(), std::make_pair(1, items[1]));
    EXPECT_EQ(ItemInView(), items[1]);
  }
}

TEST_F(SnapScrollViewTest, EnsureVisibleStepsTheFewestPagesOrWholeScreens) {
  struct Case {
    const char* name;
    bool vertical;
    int from, item;
    bool entirePage;
    int page;
  };
  // Eight items, three visible at once: six pages.
  const Case cases[] = {
      {"after, fewest", false, 0, 5, false, 3},  {"after, whole", false, 0, 5, true, 5},
      {"before, fewest", false, 4, 1, false, 1}, {"before, whole", false, 4, 3, true, 1},
      {"in view", false, 2, 3, false, 2},        {"vertical after", true, 0, 5, false, 3},
      {"vertical before", true, 4, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (scroll) DestroyImmediate(scroll);
    MakeSnap(c.vertical, 8, 3);
    ASSERT_EQ(snap->pages, 6);
    snap->ScrollTo(c.from, true);
    snap->EnsureVisible(items[static_cast<size_t>(c.item)], true, c.entirePage);
    EXPECT_EQ(snap->selectedPage, c.page);
  }
}

TEST_F(SnapScrollViewTest, NodeHelpersCountActiveItems) {
  MakeSnap(false, 8, 3);
  items[1]->SetActive(false);
  env.Step();
  // Item 4 has three active items before it.
  snap->ScrollToNode(items[4], true);
  EXPECT_EQ(snap->selectedPage, 3);
  // On the first screen: page 0; further on: its place less one.
  snap->EnsureFirstVisible(items[2], true);
  EXPECT_EQ(snap->selectedPage, 0);
  snap->EnsureFirstVisible(items[4], true);
  EXPECT_EQ(snap->selectedPage, 4);
}

TEST_F(SnapScrollViewTest, ButtonsStepPagesAndSelectNeighbours) {
  MakeSnap(false, 5);
  snap->buttonAxisScrollRight = "page down";
  snap->buttonAxisScrollLeft = "page up";
  snap->buttonAxisSelectRight = "right shoulder";
  snap->buttonAxisSelectLeft = "left shoulder";
  snap->Awake();  // the enabled flags follow the names
  EXPECT_TRUE(snap->buttonAxisScrollRightEnabled);
  PressButton("page down");
  Settle();
  EXPECT_EQ(snap->selectedPage, 1);
  PressButton("page up");
  Settle();
  EXPECT_EQ(snap->selectedPage, 0);
  // Selecting a neighbour brings it into view and presses its button.
  auto* selection = Add<SnapSelectionStub>(scroll);
  snap->selectionInterface = selection;
  int presses = 0;
  Widget* third = items[2];
  auto* button = Add<Button>(third);
  button->onClick.AddListener([&] { ++presses; });
  selection->selected = 1;
  PressButton("right shoulder");
  Settle();
  EXPECT_EQ(snap->selectedPage, 2);
  EXPECT_EQ(presses, 1);
  // At either end, or with nothing selected, nothing happens.
  selection->selected = 4;
  PressButton("right shoulder");
  selection->selected = -1;
  PressButton("left shoulder");
  Settle();
  EXPECT_EQ(snap->selectedPage, 2);
  EXPECT_EQ(presses, 1);
  // Buttons count only while the list is the selected control.
  pressed = {"page down"};
  Select(nullptr);
  env.Step();
  EXPECT_EQ(snap->selectedPage, 2);
}

TEST_F(SnapScrollViewTest, ANewlySelectedControlInsideTheListComesIntoView) {
  MakeSnap(false, 5);
  snap->autoscrollToFocusNode = true;
  Select(Child(items[3], "Button"));
  env.Step();
  Settle();
  EXPECT_EQ(snap->selectedPage, 3);
  EXPECT_EQ(ItemInView(), items[3]);
}

}  // namespace
