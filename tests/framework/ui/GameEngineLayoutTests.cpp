#include "framework/ui/GameEngineContentSizeFitter.h"
#include "framework/ui/GameEngineFlowLayoutGroup.h"
#include "framework/ui/GameEngineFullWidthLayoutGroup.h"
#include "framework/ui/GameEngineLayoutElementSameSize.h"
#include "framework/ui/GameEngineSetSiblingIndex.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutUtility.h"
#include "tests/platform/ui/UiCanvasFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FrameworkLayoutTest : public UiCanvasTest {
 protected:
  /// A child of `parent` whose layout element asks for `width` x `height`.
  Widget* Item(Widget* parent, float width, float height) {
    Widget* w = Make("Item" + std::to_string(parent->transform().childCount()), parent, {10, 10});
    auto* e = Add<LayoutElement>(w);
    e->preferredWidth = width;
    e->preferredHeight = height;
    return w;
  }
};

// ---------------------------------------------------------------------------------------
// Flow layout

class FlowLayoutTest : public FrameworkLayoutTest {
 protected:
  /// A group `width` x 200 with no margins, spacing 10 across and 5 between rows, holding one
  /// 40-high child per entry of `widths`.
  GameEngineFlowLayoutGroup* MakeFlow(float width, const std::vector<float>& widths,
                                      TextAnchor alignment = TextAnchor::UpperLeft) {
    group = Make("Flow", nullptr, {width, 200});
    auto* f = Add<GameEngineFlowLayoutGroup>(group);
    f->SpacingX = 10;
    f->SpacingY = 5;
    f->childAlignment = alignment;
    children.clear();
    for (float w : widths) children.push_back(Item(group, w, 40));
    return f;
  }
  Widget* group = nullptr;
  std::vector<Widget*> children;
};

TEST_F(FlowLayoutTest, RowsWrapAndAreAlignedWithinTheGroup) {
  struct Case {
    const char* name;
    float width;
    std::vector<float> widths;
    TextAnchor alignment;
    std::vector<Vector2> placed;  // x from the left edge, y down from the top edge
  };
  // Three children of 100 in 300: 300 + 0.5 < 220 + 100, so the third wraps; a row of one
  // child is aligned by its own width (centred at 100, right-aligned at 200, inside the
  // group). Four of 70 in 310 make one row exactly 310 wide. A lower alignment fills rows
  // from the last child and stacks them from the bottom (group height 200, rows 40 high).
  const Case cases[] = {
      {"upper left", 300, {100, 100, 100}, TextAnchor::UpperLeft, {{0, 0}, {110, 0}, {0, 45}}},
      {"upper centre", 300, {100, 100, 100}, TextAnchor::UpperCenter, {{45, 0}, {155, 0}, {100, 45}}},
      {"upper right", 300, {100, 100, 100}, TextAnchor::UpperRight, {{90, 0}, {200, 0}, {200, 45}}},
      {"exact fit", 310, {70, 70, 70, 70}, TextAnchor::UpperLeft, {{0, 0}, {80, 0}, {160, 0}, {240, 0}}},
      {"lower left", 300, {100, 100, 100}, TextAnchor::LowerLeft, {{0, 115}, {0, 160}, {110, 160}}},
      {"middle left", 300, {100, 100, 100}, TextAnchor::MiddleLeft, {{0, 57.5f}, {110, 57.5f}, {0, 102.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (group) DestroyImmediate(group);
    MakeFlow(c.width, c.widths, c.alignment);
    env.Step();
    for (size_t i = 0; i < c.placed.size(); ++i) {
      SCOPED_TRACE(i);
      const Rect r = InParent(children[i]);
      EXPECT_NEAR(r.x, c.placed[i].x, 1e-3);
      EXPECT_NEAR(r.y, c.placed[i].y, 1e-3);
      EXPECT_NEAR(r.width, c.widths[i], 1e-3);
      EXPECT_LE(r.xMax(), c.width + 1e-3);
    }
  }
}

TEST_F(FlowLayoutTest, TheSurplusOfARowGoesToTheGapsOrTheChildren) {
  struct Case {
    const char* name;
    bool expandSpacing, expandWidth;
    TextAnchor alignment;
    std::vector<Vector2> placed;  // x and width of each child
  };
  // A first row of two (surplus 90) and a second row of one (surplus 200).
  const Case cases[] = {
      // The gap takes the surplus; the lone child keeps its alignment shift.
      {"gaps, centred", true, false, TextAnchor::UpperCenter, {{0, 100}, {200, 100}, {100, 100}}},
      {"gaps, right", true, false, TextAnchor::UpperRight, {{0, 100}, {200, 100}, {200, 100}}},
      // Each child takes its share; no alignment shift.
      {"children", false, true, TextAnchor::UpperRight, {{0, 145}, {155, 145}, {0, 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (group) DestroyImmediate(group);
    GameEngineFlowLayoutGroup* f = MakeFlow(300, {100, 100, 100}, c.alignment);
    f->ExpandHorizontalSpacing = c.expandSpacing;
    f->ChildForceExpandWidth = c.expandWidth;
    env.Step();
    for (size_t i = 0; i < c.placed.size(); ++i) {
      SCOPED_TRACE(i);
      const Rect r = InParent(children[i]);
      EXPECT_NEAR(r.x, c.placed[i].x, 1e-3);
      EXPECT_NEAR(r.width, c.placed[i].y, 1e-3);
    }
  }
}

TEST_F(FlowLayoutTest, ChildrenWithoutAWidthShareColumnsAndRowsSetTheHeight) {
  // Width 310 in four columns with spacing 10: 70 each, so four fit in a row and the fifth
  // wraps. Heights 40 and 60 in the first row make it 60 high (every child as tall with
  // ChildForceExpandHeight).
  GameEngineFlowLayoutGroup* f = MakeFlow(310, {0, 0, 0, 0, 0});
  f->ChildForceWidth = true;
  f->ChildForceExpandHeight = true;
  RT(group)->SetSizeDelta({310, 10});
  children[1]->GetComponent<LayoutElement>()->preferredHeight = 60;
  auto* fit = Add<ContentSizeFitter>(group);
  fit->verticalFit = FitMode::PreferredSize;
  env.Step();
  for (int i = 0; i < 4; ++i) {
    const Rect r = InParent(children[static_cast<size_t>(i)]);
    EXPECT_NEAR(r.x, 80.0f * static_cast<float>(i), 1e-3);
    EXPECT_NEAR(r.width, 70, 1e-3);
    EXPECT_NEAR(r.height, 60, 1e-3);
  }
  EXPECT_NEAR(InParent(children[4]).y, 65, 1e-3);
  // The group reports its rows' height (60 + 5 + 40), and the fitter follows it.
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(RT(group)), 105);
  EXPECT_FLOAT_EQ(f->_layoutHeight, 105);
  EXPECT_FLOAT_EQ(RT(group)->size().y, 105);
  // A child switched on later joins the layout at the next frame.
  Widget* late = Item(group, 100, 40);
  env.Step();
  EXPECT_NEAR(InParent(late).x, 80, 1e-3);
  EXPECT_NEAR(InParent(late).y, 65, 1e-3);
}

// ---------------------------------------------------------------------------------------
// Full-width strip

TEST_F(FrameworkLayoutTest, AFullWidthStripMakesOnePagePerChild) {
  Widget* viewport = Make("Viewport", nullptr, {800, 300});
  Widget* strip = Make("Strip", viewport, {10, 300});
  auto* g = Add<GameEngineFullWidthLayoutGroup>(strip);
  g->padding = {5, 7, 10, 20};
  g->SetSpacing(12);
  auto* fit = Add<ContentSizeFitter>(strip);
  fit->horizontalFit = FitMode::PreferredSize;
  std::vector<Widget*> pages;
  for (int i = 0; i < 3; ++i) pages.push_back(Item(strip, 50, 50));
  env.Step();
  // 3 x 800, two spacings and the horizontal margins.
  EXPECT_FLOAT_EQ(RT(strip)->size().x, 2400 + 24 + 12);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Rect r = InParent(pages[static_cast<size_t>(i)]);
    EXPECT_NEAR(r.x, 5 + 812.0f * static_cast<float>(i), 1e-3);
    EXPECT_NEAR(r.width, 800, 1e-3);
    EXPECT_NEAR(r.y, 10, 1e-3);
    EXPECT_NEAR(r.height, 270, 1e-3);  // the group's height less the vertical margins
  }
  // The viewport grows: every page follows it.
  RT(viewport)->SetSizeDelta({600, 300});
  env.Step();
  EXPECT_FLOAT_EQ(RT(strip)->size().x, 1800 + 24 + 12);
  EXPECT_NEAR(InParent(pages[2]).x, 5 + 612 * 2, 1e-3);
  // Without forced height a child keeps its preferred height.
  g->SetChildForceExpandHeight(false);
  env.Step();
  EXPECT_NEAR(InParent(pages[0]).height, 50, 1e-3);
}

// ---------------------------------------------------------------------------------------
// Size fitter

TEST_F(FrameworkLayoutTest, TheSizeFitterFollowsItsContentAndAtLeastItsParent) {
  struct Case {
    const char* name;
    FitMode fit;
    bool useParent;
    float expected;
  };
  // The list asks for minimum height 30 and preferred 120, in a parent 400 high.
  const Case cases[] = {
      {"preferred", FitMode::PreferredSize, false, 120},
      {"minimum", FitMode::MinSize, false, 30},
      {"preferred, parent", FitMode::PreferredSize, true, 400},
      {"free", FitMode::Unconstrained, true, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Widget* parent = Make("Parent", nullptr, {300, 400});
    Widget* list = Make("List", parent, {200, 77});
    auto* sizes = Add<LayoutElement>(list);
    sizes->minHeight = 30;
    sizes->preferredHeight = 120;
    auto* fitter = Add<GameEngineContentSizeFitter>(list);
    fitter->SetVerticalFit(c.fit);
    fitter->useParentMinHeight = c.useParent;
    env.Step();
    EXPECT_FLOAT_EQ(RT(list)->size().y, c.expected);
    DestroyImmediate(parent);
  }
}

TEST_F(FrameworkLayoutTest, TheSizeFitterWidensToItsParentAndTracksChanges) {
  Widget* parent = Make("Parent", nullptr, {500, 400});
  Widget* list = Make("List", parent, {10, 10});
  Add<GameEngineFlowLayoutGroup>(list);
  Item(list, 150, 40)->GetComponent<LayoutElement>()->minWidth = 100;
  auto* fitter = Add<GameEngineContentSizeFitter>(list);
  fitter->SetHorizontalFit(FitMode::MinSize);
  fitter->useParentMinWidth = true;
  env.Step();
  EXPECT_FLOAT_EQ(RT(list)->size().x, 500);
  // The parent narrows: the list follows it down to its content's minimum width.
  RT(parent)->SetSizeDelta({300, 400});
  env.Step();
  EXPECT_FLOAT_EQ(RT(list)->size().x, 300);
  // A field changed in code takes effect at the next frame.
  fitter->useParentMinWidth = false;
  env.Step();
  EXPECT_FLOAT_EQ(RT(list)->size().x, 100);
}

// ---------------------------------------------------------------------------------------
// Same-size element

TEST_F(FrameworkLayoutTest, ASameSizeElementCopiesItsSizeIntoTheLayoutElement) {
  Widget* source = Make("Source", nullptr, {120, 50});
  Widget* target = Make("Target", nullptr, {10, 10});
  auto* element = Add<LayoutElement>(target);
  Widget* reference = Make("Reference", nullptr, {10, 10});
  auto* refElement = Add<LayoutElement>(reference);
  refElement->preferredHeight = 90;
  auto* same = source->AddComponent<GameEngineLayoutElementSameSize>();
  same->layoutElement = element;
  same->fitHorizontal = true;
  same->fitVertical = true;
  same->horizontalPadding = 8;
  same->verticalPadding = 4;
  same->UpdateLayoutElement();
  EXPECT_FLOAT_EQ(element->minWidth, 128);
  EXPECT_FLOAT_EQ(element->preferredWidth, 128);
  EXPECT_FLOAT_EQ(element->minHeight, 54);
  EXPECT_FLOAT_EQ(element->preferredHeight, 54);
  // Enlarging only: at least the reference's preferred height.
  same->referenceTransform = RT(reference);
  same->enlargeOnly = true;
  same->UpdateLayoutElement();
  EXPECT_FLOAT_EQ(element->preferredHeight, 90);
  // Its own size changes: the element follows at once.
  RT(source)->SetSizeDelta({200, 150});
  EXPECT_FLOAT_EQ(element->preferredWidth, 208);
  EXPECT_FLOAT_EQ(element->minHeight, 154);
}

// ---------------------------------------------------------------------------------------
// Sibling place

TEST_F(FrameworkLayoutTest, ASiblingIndexPutsItsObjectInPlaceWhenMade) {
  struct Case {
    int index;
    bool fromEnd;
    int expected;
  };
  // The object comes second of four siblings in the scene data.
  const Case cases[] = {{0, false, 0}, {3, false, 3}, {0, true, 3}, {1, true, 2}, {3, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << (c.fromEnd ? " from the end" : ""));
    env.LoadSceneText("Placed", R"({"objects": [{"name": "Parent", "children": [{"name": "A"},
        {"name": "Moved", "components": [{"type": "GameEngineSetSiblingIndex", "index": )" +
                                    std::to_string(c.index) + R"(, "fromEnd": )" + (c.fromEnd ? "true" : "false") +
                                    R"(}]}, {"name": "B"}, {"name": "C"}]}]})");
    Widget* moved = Widget::Find("Parent/Moved");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->transform().GetSiblingIndex(), c.expected);
  }
}

}  // namespace
