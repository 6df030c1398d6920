#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "tests/platform/ui/UiCanvasFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

/// Wraps its children into rows of `rowHeight`: how many rows it needs, and so its height,
/// depends on the width its parent gave it in the horizontal placing pass.
class TestFlowLayout : public LayoutGroup {
 public:
  float rowHeight = 40;
  int rows = 0;
  void CalculateLayoutInputHorizontal() override {
    LayoutGroup::CalculateLayoutInputHorizontal();
    float widest = 0;
    for (RectTransform* c : rectChildren()) widest = std::max(widest, LayoutUtility::GetPreferredWidth(c));
    SetLayoutInputForAxis(widest, widest, -1, 0);
  }
  void CalculateLayoutInputVertical() override {
    rows = Place(-1);
    SetLayoutInputForAxis(rowHeight * static_cast<float>(rows), rowHeight * static_cast<float>(rows), -1, 1);
  }
  void SetLayoutHorizontal() override { Place(0); }
  void SetLayoutVertical() override { Place(1); }

 private:
  int Place(int axis) {
    const float width = rectTransform()->size().x;
    float x = 0;
    int row = 0;
    for (RectTransform* c : rectChildren()) {
      const float w = LayoutUtility::GetPreferredWidth(c);
      if (x > 0 && x + w > width + 0.5f) {
        ++row;
        x = 0;
      }
      if (axis == 0) SetChildAlongAxis(c, 0, x, w);
      if (axis == 1) SetChildAlongAxis(c, 1, static_cast<float>(row) * rowHeight, rowHeight);
      x += w;
    }
    return rectChildren().empty() ? 0 : row + 1;
  }
};
REGISTER_COMPONENT(TestFlowLayout) { t.Base<LayoutGroup>(); }

class LayoutTest : public UiCanvasTest {
 protected:
  /// A child with fixed layout sizes.
  Widget* Item(Widget* parent, float prefW, float prefH, float flexW = -1, float flexH = -1, float minW = -1) {
    Widget* w = Make("Item" + std::to_string(parent->transform().childCount()), parent, {10, 10});
    auto* e = Add<LayoutElement>(w);
    e->preferredWidth = prefW;
    e->preferredHeight = prefH;
    e->flexibleWidth = flexW;
    e->flexibleHeight = flexH;
    e->minWidth = minW;
    return w;
  }
  void Settle() { env.Step(); }
};

TEST_F(LayoutTest, AHorizontalGroupPlacesChildrenInsideItsPaddingWithSpacing) {
  Widget* g = Make("Group", nullptr, {400, 100});
  auto* h = Add<HorizontalLayoutGroup>(g);
  h->padding = {10, 20, 5, 15};
  h->spacing = 10;
  h->childForceExpandWidth = false;
  Widget* a = Item(g, 50, 30);
  Widget* b = Item(g, 60, 30);
  Widget* c = Item(g, 70, 30);
  Settle();
  EXPECT_EQ(InParent(a).x, 10);
  EXPECT_EQ(InParent(b).x, 70);
  EXPECT_EQ(InParent(c).x, 140);
  EXPECT_EQ(InParent(c).width, 70);
  // Across the axis the force-expanded children fill the height inside the padding.
  EXPECT_EQ(InParent(a).y, 5);
  EXPECT_EQ(InParent(a).height, 80);
  // The group asks for what its children need.
  EXPECT_EQ(h->GetPreferredWidth(), 10 + 50 + 10 + 60 + 10 + 70 + 20);
  EXPECT_EQ(h->GetPreferredHeight(), 5 + 30 + 15);
}

struct AlignmentCase {
  TextAnchor alignment;
  float x, y;  // of the first child, from the group's top left
};

TEST_F(LayoutTest, ChildAlignmentPlacesChildrenThatLeaveRoom) {
  // Two 50 x 40 children with 10 spacing in a 300 x 200 group: 190 wide and 160 high to spare.
  const AlignmentCase cases[] = {
      {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 95, 0},   {TextAnchor::UpperRight, 190, 0},
      {TextAnchor::MiddleLeft, 0, 80}, {TextAnchor::MiddleCenter, 95, 80}, {TextAnchor::MiddleRight, 190, 80},
      {TextAnchor::LowerLeft, 0, 160}, {TextAnchor::LowerCenter, 95, 160}, {TextAnchor::LowerRight, 190, 160},
  };
  Widget* g = Make("Group", nullptr, {300, 200});
  auto* h = Add<HorizontalLayoutGroup>(g);
  h->spacing = 10;
  h->childForceExpandWidth = h->childForceExpandHeight = false;
  Widget* a = Item(g, 50, 40);
  Widget* b = Item(g, 50, 40);
  for (const auto& c : cases) {
    h->childAlignment = c.alignment;
    Settle();
    EXPECT_EQ(InParent(a).x, c.x) << static_cast<int>(c.alignment);
    EXPECT_EQ(InParent(a).y, c.y) << static_cast<int>(c.alignment);
    EXPECT_EQ(InParent(b).x, c.x + 60) << static_cast<int>(c.alignment);
    EXPECT_EQ(InParent(b).height, 40);
  }
}

TEST_F(LayoutTest, AVerticalGroupSharesSpareRoomByForceExpandOrFlexibleSize) {
  Widget* g = Make("Group", nullptr, {200, 300});
  auto* v = Add<VerticalLayoutGroup>(g);
  v->spacing = 10;
  Widget* a = Item(g, 50, 50);
  Widget* b = Item(g, 50, 50);
  Widget* c = Item(g, 50, 50);
  // Force expand: the 130 to spare is shared out evenly.
  Settle();
  EXPECT_NEAR(InParent(a).height, 50 + 130.0f / 3, 1e-3);
  EXPECT_NEAR(InParent(c).y, 2 * (50 + 130.0f / 3 + 10), 1e-3);
  EXPECT_EQ(InParent(b).width, 200);
  // By flexible size: 0, 1 and 2 of the share.
  v->childForceExpandHeight = false;
  b->GetComponent<LayoutElement>()->flexibleHeight = 1;
  c->GetComponent<LayoutElement>()->flexibleHeight = 2;
  Settle();
  EXPECT_NEAR(InParent(a).height, 50, 1e-3);
  EXPECT_NEAR(InParent(b).height, 50 + 130.0f / 3, 1e-3);
  EXPECT_NEAR(InParent(c).height, 50 + 260.0f / 3, 1e-3);
  // Without control the children keep their own sizes; force expand spreads them out.
  v->childControlHeight = v->childControlWidth = false;
  v->childForceExpandHeight = true;
  for (Widget* w : {a, b, c}) RT(w)->sizeDelta = {20, 40};
  Settle();
  EXPECT_EQ(InParent(a).height, 40);
  EXPECT_EQ(InParent(a).width, 20);
  EXPECT_NEAR(InParent(b).y, 40 + 160.0f / 3 + 10, 1e-3);
  EXPECT_NEAR(InParent(c).y, 2 * (40 + 160.0f / 3 + 10), 1e-3);
}

TEST_F(LayoutTest, ChildrenShrinkFromPreferredTowardMinimumWhenRoomIsShort) {
  Widget* g = Make("Group", nullptr, {150, 50});
  auto* h = Add<HorizontalLayoutGroup>(g);
  h->childForceExpandWidth = false;
  Widget* a = Item(g, 100, 10, -1, -1, 50);
  Widget* b = Item(g, 100, 10, -1, -1, 50);
  Settle();
  // Half way between the minimum (100 together) and the preferred (200) sizes.
  EXPECT_EQ(InParent(a).width, 75);
  EXPECT_EQ(InParent(b).x, 75);
  // Below the minimum they stay at it.
  RT(g)->sizeDelta.x = 60;
  Settle();
  EXPECT_EQ(InParent(a).width, 50);
}

TEST_F(LayoutTest, IgnoredAndInactiveChildrenTakeNoRoom) {
  Widget* g = Make("Group", nullptr, {400, 100});
  auto* h = Add<HorizontalLayoutGroup>(g);
  h->childForceExpandWidth = false;
  Widget* a = Item(g, 50, 30);
  Widget* ignored = Item(g, 50, 30);
  ignored->GetComponent<LayoutElement>()->ignoreLayout = true;
  RT(ignored)->anchoredPosition = {123, 45};
  Widget* c = Item(g, 50, 30);
  Settle();
  EXPECT_EQ(InParent(c).x, 50);
  EXPECT_EQ(RT(ignored)->anchoredPosition, Vector2(123, 45));
  // Switching a child off closes the gap in the next frame; on again opens it.
  a->SetActive(false);
  Settle();
  EXPECT_EQ(InParent(c).x, 0);
  a->SetActive(true);
  Settle();
  EXPECT_EQ(InParent(c).x, 50);
}

TEST_F(LayoutTest, AGridFillsCellsFromItsStartCornerAndAlignsTheGrid) {
  Widget* g = Make("Grid", nullptr, {200, 200});
  auto* grid = Add<GridLayoutGroup>(g);
  grid->cellSize = {50, 50};
  grid->spacing = {10, 10};
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 2;
  grid->childAlignment = TextAnchor::UpperCenter;
  std::vector<Widget*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Make("Cell" + std::to_string(i), g, {10, 10}));
  Settle();
  // Two columns 110 wide, centred: from 45.
  const Vector2 expected[] = {{45, 0}, {105, 0}, {45, 60}, {105, 60}, {45, 120}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(InParent(cells[i]).x, expected[i].x) << i;
    EXPECT_EQ(InParent(cells[i]).y, expected[i].y) << i;
    EXPECT_EQ(InParent(cells[i]).width, 50);
  }
  EXPECT_EQ(grid->GetPreferredHeight(), 170);
  // From the lower right, filling columns first.
  grid->startCorner = GridCorner::LowerRight;
  grid->startAxis = GridAxis::Vertical;
  grid->constraint = GridConstraint::FixedRowCount;
  grid->childAlignment = TextAnchor::UpperLeft;
  Settle();
  // Two rows, three columns: the first cell bottom right, the second above it.
  EXPECT_EQ(InParent(cells[0]).x, 120);
  EXPECT_EQ(InParent(cells[0]).y, 60);
  EXPECT_EQ(InParent(cells[1]).x, 120);
  EXPECT_EQ(InParent(cells[1]).y, 0);
  EXPECT_EQ(InParent(cells[4]).x, 0);
  EXPECT_EQ(grid->columns(), 3);
  EXPECT_EQ(grid->rows(), 2);
}

TEST_F(LayoutTest, AFlexibleGridFitsAsManyColumnsAsTheWidthHolds) {
  Widget* g = Make("Grid", nullptr, {230, 400});
  auto* grid = Add<GridLayoutGroup>(g);
  grid->cellSize = {50, 50};
  grid->spacing = {10, 10};
  grid->padding = {5, 5, 0, 0};
  for (int i = 0; i < 7; ++i) Make("Cell" + std::to_string(i), g, {10, 10});
  Settle();
  // (230 - 10 + 10) / 60: three columns, so three rows.
  EXPECT_EQ(grid->columns(), 3);
  EXPECT_EQ(grid->GetPreferredHeight(), 3 * 60 - 10);
}

TEST_F(LayoutTest, AContentSizeFitterTakesThePreferredSizeOfItsGroupOrText) {
  Widget* g = Make("List", nullptr, {200, 10});
  RT(g)->pivot = {0.5f, 1};
  auto* v = Add<VerticalLayoutGroup>(g);
  v->padding = {0, 0, 10, 10};
  v->spacing = 5;
  auto* fit = Add<ContentSizeFitter>(g);
  fit->verticalFit = FitMode::PreferredSize;
  Item(g, 50, 40);
  Item(g, 50, 60);
  Settle();
  EXPECT_EQ(RT(g)->size().y, 10 + 40 + 5 + 60 + 10);
  // The top edge stays where it was: the pivot is at the top.
  const float top = g->transform().localPosition().y;
  Item(g, 50, 30);
  Settle();
  EXPECT_EQ(RT(g)->size().y, 10 + 40 + 5 + 60 + 5 + 30 + 10);
  EXPECT_EQ(g->transform().localPosition().y, top);
  // The minimum size: none set, 0 plus padding and spacing.
  fit->verticalFit = FitMode::MinSize;
  Settle();
  EXPECT_EQ(RT(g)->size().y, 10 + 5 + 5 + 10);

  Widget* label = Make("Label", nullptr, {10, 10});
  auto* text = Add<Text>(label);
  text->text = "Some words";
  text->fontSize = 20;
  auto* lfit = Add<ContentSizeFitter>(label);
  lfit->horizontalFit = lfit->verticalFit = FitMode::PreferredSize;
  Settle();
  EXPECT_GT(RT(label)->size().x, 60);
  EXPECT_NEAR(RT(label)->size().x, text->preferredWidth(), 1e-3);
  EXPECT_NEAR(RT(label)->size().y, text->preferredHeight(), 1e-3);
  // New words, new size, in the same frame.
  text->text = "Some more words";
  const float before = RT(label)->size().x;
  Settle();
  EXPECT_GT(RT(label)->size().x, before);
}

TEST_F(LayoutTest, AspectRatioFittersFitEnvelopeOrFollowOneSide) {
  Widget* parent = Make("Parent", nullptr, {400, 200});
  Widget* w = Make("Picture", parent, {10, 10});
  auto* a = Add<AspectRatioFitter>(w);
  a->aspectRatio = 1;
  a->aspectMode = AspectMode::FitInParent;
  Settle();
  EXPECT_EQ(RT(w)->size(), Vector2(200, 200));
  EXPECT_EQ(InParent(w).x, 100);
  a->aspectMode = AspectMode::EnvelopeParent;
  Settle();
  EXPECT_EQ(RT(w)->size(), Vector2(400, 400));
  EXPECT_EQ(InParent(w).y, -100);
  // A parent that changes size is followed.
  RT(parent)->sizeDelta = {100, 300};
  Settle();
  EXPECT_EQ(RT(w)->size(), Vector2(300, 300));
  a->aspectMode = AspectMode::WidthControlsHeight;
  a->aspectRatio = 1.5f;
  RT(w)->anchorMin = RT(w)->anchorMax = {0.5f, 0.5f};
  RT(w)->sizeDelta = {300, 10};
  Settle();
  EXPECT_EQ(RT(w)->size(), Vector2(300, 200));
}

TEST_F(LayoutTest, AFlowLayoutMeasuresItsHeightFromTheWidthItsParentGave) {
  Widget* page = Make("Page", nullptr, {300, 10});
  auto* v = Add<VerticalLayoutGroup>(page);
  v->childForceExpandHeight = false;
  auto* fit = Add<ContentSizeFitter>(page);
  fit->verticalFit = FitMode::PreferredSize;
  Widget* flowObj = Make("Flow", page, {10, 10});
  auto* flow = Add<TestFlowLayout>(flowObj);
  std::vector<Widget*> items;
  for (int i = 0; i < 5; ++i) items.push_back(Item(flowObj, 100, 20));
  Settle();
  // 300 wide: three to a row, two rows of 40.
  EXPECT_EQ(RT(flowObj)->size().x, 300);
  EXPECT_EQ(flow->rows, 2);
  EXPECT_EQ(RT(flowObj)->size().y, 80);
  EXPECT_EQ(RT(page)->size().y, 80);
  EXPECT_EQ(InParent(items[3]).x, 0);
  EXPECT_EQ(InParent(items[3]).y, 40);
  // A narrower page: two to a row, three rows, all within the one rebuild.
  const auto rebuilds = LayoutRebuilder::rebuildCount();
  RT(page)->sizeDelta.x = 200;
  Settle();
  EXPECT_EQ(flow->rows, 3);
  EXPECT_EQ(RT(page)->size().y, 120);
  EXPECT_EQ(InParent(items[4]).y, 80);
  EXPECT_EQ(LayoutRebuilder::rebuildCount(), rebuilds + 1);
}

TEST_F(LayoutTest, RebuildNowAndRefreshAllCanvasesApplyChangesAtOnce) {
  Widget* g = Make("Group", nullptr, {400, 100});
  auto* h = Add<HorizontalLayoutGroup>(g);
  h->childForceExpandWidth = false;
  Widget* a = Item(g, 50, 30);
  Widget* b = Item(g, 50, 30);
  Settle();
  a->GetComponent<LayoutElement>()->preferredWidth = 80;
  LayoutRebuilder::ForceRebuildLayoutImmediate(RT(g));
  EXPECT_EQ(InParent(b).x, 80);
  a->GetComponent<LayoutElement>()->preferredWidth = 90;
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(InParent(b).x, 90);
  // The placement of the Transform follows at once too.
  EXPECT_NEAR(RT(b)->screenRect().x, RT(g)->screenRect().x + 90, 1e-3);
}

TEST_F(LayoutTest, AnUnchangedLayoutIsNotRebuilt) {
  Widget* g = Make("Group", nullptr, {400, 100});
  Add<HorizontalLayoutGroup>(g);
  for (int i = 0; i < 4; ++i) Item(g, 50, 30);
  Settle();
  const auto rebuilds = LayoutRebuilder::rebuildCount();
  env.Step(5);
  EXPECT_EQ(LayoutRebuilder::rebuildCount(), rebuilds);
  EXPECT_EQ(LayoutRebuilder::pendingCount(), 0u);
}

TEST_F(LayoutTest, AFitterInsideAGroupThatFitsToItSettlesWithinOnePass) {
  // The outer group sizes itself to its child; the child sizes itself to its text; the group
  // also drives the child's size. Every pass sets sizes that mark the same layout again.
  Widget* outer = Make("Outer", nullptr, {10, 10});
  auto* h = Add<HorizontalLayoutGroup>(outer);
  h->padding = {10, 10, 10, 10};
  auto* of = Add<ContentSizeFitter>(outer);
  of->horizontalFit = of->verticalFit = FitMode::PreferredSize;
  Widget* inner = Make("Inner", outer, {10, 10});
  auto* text = Add<Text>(inner);
  text->text = "Fits";
  auto* inf = Add<ContentSizeFitter>(inner);
  inf->horizontalFit = inf->verticalFit = FitMode::PreferredSize;
  Settle();
  const float w = text->preferredWidth();
  EXPECT_NEAR(RT(inner)->size().x, w, 1e-3);
  EXPECT_NEAR(RT(outer)->size().x, w + 20, 1e-3);
  // Settled: later frames rebuild nothing.
  const auto rebuilds = LayoutRebuilder::rebuildCount();
  env.Step(3);
  EXPECT_EQ(LayoutRebuilder::rebuildCount(), rebuilds);

  // A child that fits its parent, which fits the child plus padding, grows without end; each
  // frame's rebuild still ends, at most a few passes per layout root.
  Widget* box = Make("Box", nullptr, {100, 100});
  auto* bg = Add<VerticalLayoutGroup>(box);
  bg->childControlWidth = bg->childControlHeight = false;
  bg->padding = {10, 10, 10, 10};
  auto* bf = Add<ContentSizeFitter>(box);
  bf->horizontalFit = bf->verticalFit = FitMode::PreferredSize;
  Widget* fill = Make("Fill", box, {100, 100});
  auto* af = Add<AspectRatioFitter>(fill);
  af->aspectMode = AspectMode::EnvelopeParent;
  for (int frame = 0; frame < 5; ++frame) {
    const auto before = LayoutRebuilder::rebuildCount();
    env.Step();
    EXPECT_LE(LayoutRebuilder::rebuildCount() - before, 2u * LayoutRebuilder::kMaxRebuildsPerRoot);
  }
}

TEST_F(LayoutTest, SizesThatComeOutNegativeAreClampedToZero) {
  // A cell size below zero.
  Widget* g = Make("Grid", nullptr, {300, 300});
  auto* grid = Add<GridLayoutGroup>(g);
  grid->cellSize = {-20, 30};
  Widget* cell = Make("Cell", g, {10, 10});
  // A group whose spacing makes its minimum size negative reports none: its fitter takes 0.
  Widget* list = Make("List", nullptr, {100, 100});
  auto* v = Add<VerticalLayoutGroup>(list);
  v->spacing = -100;
  auto* fit = Add<ContentSizeFitter>(list);
  fit->verticalFit = FitMode::MinSize;
  Item(list, 10, 10)->GetComponent<LayoutElement>()->minHeight = 10;
  Item(list, 10, 10)->GetComponent<LayoutElement>()->minHeight = 10;
  Settle();
  EXPECT_EQ(RT(cell)->rect().width, 0);
  EXPECT_EQ(RT(cell)->rect().height, 30);
  EXPECT_EQ(RT(list)->rect().height, 0);
  // Anchored sizes below zero too.
  RT(list)->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, -40);
  EXPECT_EQ(RT(list)->rect().width, 0);
}

TEST_F(LayoutTest, ImagesAndTextsReportTheirNaturalSizes) {
  Widget* w = Make("Picture", nullptr, {10, 10});
  auto* img = Add<Image>(w);
  auto tex = std::make_shared<Texture>(64, 32);
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(RT(w)), 0);  // no sprite: nothing asked for
  img->SetSprite(Sprite::Create(tex, {}, {4, 6, 8, 10}));
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(RT(w)), 64);
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(RT(w)), 32);
  img->type = ImageType::Sliced;
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(RT(w)), 12);
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(RT(w)), 16);
  // A layout element on the same object wins (priority 1 over 0), where it sets a value.
  auto* e = Add<LayoutElement>(w);
  e->preferredWidth = 5;
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(RT(w)), 5);
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(RT(w)), 16);
  EXPECT_EQ(LayoutUtility::GetFlexibleWidth(RT(w)), 0);
}

}  // namespace
