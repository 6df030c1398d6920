/*
 * Breaks the children into rows by preferred width and places each row by alignment, by widened
 * gaps or by widened children. LayoutRows does the walk both for measuring and for placing, and
 * hands each finished row to LayoutRow through _rowList. The vertical input pass stores
 * _layoutHeight, which middle alignment needs to centre the rows, so it must run before vertical
 * placing. Wrapping depends on the rectangle's width at the time of the walk, so that width has to
 * be settled before the height is measured.
 */
#include "framework/ui/GameEngineFlowLayoutGroup.h"

#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineFlowLayoutGroup) {
  t.Base<LayoutGroup>();
  t.Field("SpacingX", &GameEngineFlowLayoutGroup::SpacingX);
  t.Field("SpacingY", &GameEngineFlowLayoutGroup::SpacingY);
  t.Field("ExpandHorizontalSpacing", &GameEngineFlowLayoutGroup::ExpandHorizontalSpacing);
  t.Field("ChildForceExpandWidth", &GameEngineFlowLayoutGroup::ChildForceExpandWidth);
  t.Field("ChildForceExpandHeight", &GameEngineFlowLayoutGroup::ChildForceExpandHeight);
  t.Field("ChildForceWidth", &GameEngineFlowLayoutGroup::ChildForceWidth);
  t.Field("ChildColumns", &GameEngineFlowLayoutGroup::ChildColumns);
  t.Field("_layoutHeight", &GameEngineFlowLayoutGroup::_layoutHeight);
  t.Field("columnCount", &GameEngineFlowLayoutGroup::columnCount);
}

GameEngineFlowLayoutGroup::Values GameEngineFlowLayoutGroup::Current() const {
  return {{SpacingX, SpacingY},
          {ExpandHorizontalSpacing, ChildForceExpandWidth, ChildForceExpandHeight, ChildForceWidth},
          ChildColumns};
}

// The first call reports a change because there is no snapshot yet; after that each difference is
// reported once, since the snapshot is replaced at the same time.
bool GameEngineFlowLayoutGroup::FieldsChanged() {
  const Values v = Current();
  if (lastValid_ && v == last_) return false;
  last_ = v;
  lastValid_ = true;
  return true;
}

// These four tests read childAlignment as a grid of three columns and three rows: value 5, for
// example, is right (5 % 3 = 2) and middle (5 / 3 = 1).
bool GameEngineFlowLayoutGroup::isCentre() const {
  const int a = static_cast<int>(childAlignment);
  return a == 1 || a == 4 || a == 7;
}
bool GameEngineFlowLayoutGroup::isRight() const {
  const int a = static_cast<int>(childAlignment);
  return a == 2 || a == 5 || a == 8;
}
bool GameEngineFlowLayoutGroup::isMiddle() const {
  const int a = static_cast<int>(childAlignment);
  return a >= 3 && a <= 5;
}
bool GameEngineFlowLayoutGroup::isLower() const { return static_cast<int>(childAlignment) >= 6; }

float GameEngineFlowLayoutGroup::ColumnWidth(float availableWidth) const {
  // At least one column, which keeps the division below from dividing by zero. With 430 available,
  // spacing 10 and 4 columns, a column is (430 - 30) / 4 = 100 wide.
  const int columns = std::max(1, ChildColumns);
  return (availableWidth - SpacingX * static_cast<float>(columns - 1)) / static_cast<float>(columns);
}

// ---------------------------------------------------------------------------------------
// The passes

void GameEngineFlowLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  float widest = 0;
  for (RectTransform* child : rectChildren()) widest = std::max(widest, LayoutUtility::GetMinWidth(child));
  // Rows can wrap down to one child each, so the widest single child plus padding is the least
  // width the group needs.
  SetLayoutInputForAxis(widest + static_cast<float>(padding.horizontal()), -1, -1, 0);
}

void GameEngineFlowLayoutGroup::CalculateLayoutInputVertical() { _layoutHeight = LayoutRows(1, true); }

// The row tops worked out in this pass may rest on an older _layoutHeight; they go unused, as axis
// 0 writes only x and width.
void GameEngineFlowLayoutGroup::SetLayoutHorizontal() { LayoutRows(0, false); }

void GameEngineFlowLayoutGroup::SetLayoutVertical() { LayoutRows(1, false); }

// ---------------------------------------------------------------------------------------
// The row walk

float GameEngineFlowLayoutGroup::LayoutRows(int axis, bool measuring) {
  RectTransform* self = rectTransform();
  if (!self) return 0;
  const Vector2 size = self->size();
  const float groupHeight = size.y;
  const float width = size.x - static_cast<float>(padding.horizontal());
  const bool lower = isLower();
  const float startX = static_cast<float>(padding.left);
  // Turns the running y into an offset from the top edge. For a lower alignment y counts up from
  // the bottom: in a group 400 high, a row of 50 at y 10 has its top at 340. For a middle one,
  // rows measuring 300 in that group all move down by 50.
  auto rowTop = [&](float y, float h) {
    if (lower) return groupHeight - y - h;
    if (isMiddle()) return y + groupHeight * 0.5f - _layoutHeight * 0.5f;
    return y;
  };

  // Step 1: from the top margin (the bottom one for a lower alignment).
  float y = static_cast<float>(lower ? padding.bottom : padding.top);
  float rowWidth = 0, rowHeight = 0;
  _rowList.clear();
  columnCount = 0;

  std::vector<RectTransform*> children = rectChildren();
  // Reversed so the last child lands in the bottom row; LayoutRow reverses each row again, which
  // keeps the children in reading order from left to right.
  if (lower) std::reverse(children.begin(), children.end());
  const size_t n = children.size();
  for (size_t i = 0; i < n; ++i) {
    RectTransform* child = children[i];
    // Step 2: the child's width, at most the whole row.
    float w = LayoutUtility::GetPreferredWidth(child);
    if (w == 0 && ChildForceWidth) w = ColumnWidth(width);
    // With this cap a child wider than the group still fits an empty row, so it never closes a row
    // that has nothing in it.
    w = std::min(w, width);
    // Step 3: a child that does not fit closes the row (its width less the gap after it).
    if (width + 0.5f < rowWidth + w) {
      // With width 300, spacing 10 and children of 95, two children bring rowWidth to 210; the
      // third would make 305, so the row closes at 200 without its trailing gap. The half unit of
      // tolerance keeps rounding from wrapping a row that just fits.
      if (!measuring) LayoutRow(rowWidth - SpacingX, rowHeight, width, startX, rowTop(y, rowHeight), axis);
      _rowList.clear();
      rowWidth = 0;
      y += rowHeight + SpacingY;
      rowHeight = 0;
    }
    // Step 4: the child joins the row, with a gap after it unless it is the last child.
    _rowList.push_back(child);
    columnCount = std::max(columnCount, static_cast<int>(_rowList.size()));
    rowWidth += w;
    if (i + 1 < n) rowWidth += SpacingX;
    rowHeight = std::max(rowHeight, LayoutUtility::GetPreferredHeight(child));
  }
  // Step 5: the last row, whose width already ends without a gap.
  if (!measuring && !_rowList.empty()) LayoutRow(rowWidth, rowHeight, width, startX, rowTop(y, rowHeight), axis);

  // Step 6: the height the rows take.
  const float total = rowHeight + y + static_cast<float>(lower ? padding.top : padding.bottom);
  // Given as both minimum and preferred, so a fitter gets the same height in either mode. Rows of
  // 50 and 40 with spacing 5 and padding 10 at both ends leave y at 65 and total 115.
  if (measuring && axis == 1) SetLayoutInputForAxis(total, total, -1, 1);
  return total;
}

void GameEngineFlowLayoutGroup::LayoutRow(float rowWidth, float rowHeight, float availableWidth, float startX,
                                          float rowTop, int axis) {
  const int n = static_cast<int>(_rowList.size());
  if (n == 0) return;
  // Steps 1 and 2: the surplus width goes to the children, the gaps or the alignment.
  const float surplus = availableWidth - rowWidth;
  float x = startX, extra = 0, gap = 0;
  if (ChildForceExpandWidth) {
    // A surplus of 60 over three children widens each by 20. The row is then full, so alignment
    // and gap spreading are skipped.
    extra = surplus / static_cast<float>(n);
  } else {
    if (isCentre()) x += surplus * 0.5f;
    if (isRight()) x += surplus;
    if (ExpandHorizontalSpacing && n >= 2) {
      gap = surplus / static_cast<float>(n - 1);
      // The gaps use up the whole surplus, so the shift made for the alignment is taken back and
      // the row starts at startX. A lone child has no gap to widen and keeps its aligned place.
      if (isCentre()) x -= gap * 0.5f * static_cast<float>(n - 1);
      if (isRight()) x -= gap * static_cast<float>(n - 1);
    }
  }
  // Steps 3 and 4: each child at x, on the pass's axis only.
  const bool lower = isLower();
  for (int k = 0; k < n; ++k) {
    RectTransform* child = _rowList[static_cast<size_t>(lower ? n - 1 - k : k)];
    float d = LayoutUtility::GetPreferredWidth(child) + extra;
    if (d == 0 && ChildForceWidth) d = ColumnWidth(availableWidth);
    const float childWidth = std::min(d, availableWidth);
    const float childHeight = ChildForceExpandHeight ? rowHeight : LayoutUtility::GetPreferredHeight(child);
    float top = rowTop;
    // In a row 50 high, a child 30 high sits 10 below the row's top when middle aligned and 20
    // below it when lower aligned.
    if (isMiddle()) top = rowTop + (rowHeight - childHeight) * 0.5f;
    if (lower) top = rowTop + rowHeight - childHeight;
    // Comes on top of the SpacingX added after the previous child, so neighbours end up SpacingX +
    // gap apart.
    if (k > 0) x += gap;
    if (axis == 0)
      SetChildAlongAxis(child, 0, x, childWidth);
    else
      SetChildAlongAxis(child, 1, top, childHeight);
    if (k + 1 < n) x += childWidth + SpacingX;
  }
}
