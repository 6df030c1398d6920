/*
 * Measures a grid of equal cells and places the children in it. The horizontal input pass derives
 * widths from the constraint and child count, and the vertical one turns the width the group has
 * by then into rows. The horizontal layout pass only sets child sizes; the vertical one works out
 * columns and rows and positions both axes. The vertical passes therefore depend on the group's
 * width being settled first.
 */
#include "platform/ui/GridLayoutGroup.h"

#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <climits>
#include <cmath>

REGISTER_COMPONENT(GridLayoutGroup) {
  t.Base<LayoutGroup>();
  t.Field("startCorner", &GridLayoutGroup::startCorner);
  t.Field("startAxis", &GridLayoutGroup::startAxis);
  t.Field("cellSize", &GridLayoutGroup::cellSize);
  t.Field("spacing", &GridLayoutGroup::spacing);
  t.Field("constraint", &GridLayoutGroup::constraint);
  t.Field("constraintCount", &GridLayoutGroup::constraintCount);
}

namespace {
// Rounds up: 7 children in 3 columns give (7 + 3 - 1) / 3 = 3 rows. The sum is 64 bits wide
// because `b` can be INT_MAX in the placing pass, where an int would overflow.
int CeilDiv(int a, int b) { return b <= 0 ? 0 : static_cast<int>((static_cast<long long>(a) + b - 1) / b); }
}  // namespace

bool GridLayoutGroup::FieldsChanged() {
  Values v{static_cast<int>(startCorner),
           static_cast<int>(startAxis),
           static_cast<int>(constraint),
           constraintCount,
           cellSize,
           spacing};
  // With nothing remembered yet the first call reports a change, even if the fields hold their
  // defaults.
  if (lastValid_ && v == last_) return false;
  last_ = v;
  lastValid_ = true;
  return true;
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int n = static_cast<int>(rectChildren().size());
  int minColumns = 1, preferredColumns = 1;
  if (constraint == GridConstraint::FixedColumnCount) {
    minColumns = preferredColumns = count();
  } else if (constraint == GridConstraint::FixedRowCount) {
    minColumns = preferredColumns = CeilDiv(n, count());
  } else {
    // A flexible grid can shrink to one column but prefers a roughly square shape: 10 children
    // give ceil(3.16) = 4 columns.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  }
  const float pad = static_cast<float>(padding.horizontal());
  // A row has one gap fewer than it has columns, so one spacing comes off: 3 columns of 100 with
  // spacing 10 and no padding need 110 * 3 - 10 = 320.
  SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                        pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int n = static_cast<int>(rectChildren().size());
  int minRows = 0;
  if (constraint == GridConstraint::FixedColumnCount) {
    minRows = CeilDiv(n, count());
  } else if (constraint == GridConstraint::FixedRowCount) {
    minRows = count();
  } else {
    // As many columns as the width given in the horizontal pass holds.
    const float width = rectTransform()->size().x;
    // One spacing is added to the width because the last column has no gap after it, and 0.001
    // keeps an exact fit from being floored away: width 320, cell 100 and spacing 10 give 330.001
    // / 110, so 3 columns.
    const int perRow = std::max(
        1, static_cast<int>(std::floor((width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                                       (cellSize.x + spacing.x))));
    minRows = CeilDiv(n, perRow);
  }
  const float space =
      static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
  SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }

void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const auto& children = rectChildren();
  const int n = static_cast<int>(children.size());
  if (axis == 0) {
    // Sizes in the horizontal pass; positions (both axes) in the vertical one, when the
    // group's height is known. Positions do not change any child's size.
    for (RectTransform* c : children) {
      m_Tracker.Add(this, c, DrivenAnchors | DrivenAnchoredPosition | DrivenSizeDelta);
      // With both anchors on one point the size delta is the child's whole size, independent of
      // the group's.
      c->anchorMin = c->anchorMax = Vector2(0, 1);
      c->SetSizeDelta(cellSize);
    }
    return;
  }
  const Vector2 size = rectTransform()->size();
  int cellsX = 1, cellsY = 1;
  if (constraint == GridConstraint::FixedColumnCount) {
    cellsX = count();
    cellsY = std::max(1, CeilDiv(n, cellsX));
  } else if (constraint == GridConstraint::FixedRowCount) {
    cellsY = count();
    cellsX = std::max(1, CeilDiv(n, cellsY));
  } else {
    // A step of zero or less cannot be divided by, so the count becomes unlimited; the clamp to
    // the child count below keeps the extent finite.
    cellsX = cellSize.x + spacing.x <= 0
                 ? INT_MAX
                 : std::max(1, static_cast<int>(
                                   std::floor((size.x - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                                              (cellSize.x + spacing.x))));
    cellsY = cellSize.y + spacing.y <= 0
                 ? INT_MAX
                 : std::max(1, static_cast<int>(
                                   std::floor((size.y - static_cast<float>(padding.vertical()) + spacing.y + 0.001f) /
                                              (cellSize.y + spacing.y))));
  }
  // Odd corner values lie on the right and values from 2 up at the bottom: LowerLeft = 2 gives
  // cornerX 0 and cornerY 1.
  const int cornerX = static_cast<int>(startCorner) % 2;
  const int cornerY = static_cast<int>(startCorner) / 2;
  int perMainAxis, actualX, actualY;
  // The grid's extent is what its children fill (the rows or columns they need).
  if (startAxis == GridAxis::Horizontal) {
    // Wrapping uses the full capacity, while the extent covers just the cells in use: 2 children
    // with room for 5 columns give actualX 2, so the alignment places two cells and not five.
    perMainAxis = cellsX;
    actualX = std::clamp(cellsX, 1, std::max(1, n));
    actualY = std::max(1, CeilDiv(n, perMainAxis));
  } else {
    perMainAxis = cellsY;
    actualY = std::clamp(cellsY, 1, std::max(1, n));
    actualX = std::max(1, CeilDiv(n, perMainAxis));
  }
  columns_ = actualX;
  rows_ = actualY;
  const Vector2 required(static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                         static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
  const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis == GridAxis::Horizontal) {
      // With 3 per row, child 4 lands at x = 1, y = 1.
      x = i % perMainAxis;
      y = i / perMainAxis;
    } else {
      x = i / perMainAxis;
      y = i % perMainAxis;
    }
    // Mirrors within the used extent, so filling starts at the opposite side: of 3 columns, x = 0
    // becomes 2.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(children[static_cast<size_t>(i)], 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x),
                      cellSize.x);
    SetChildAlongAxis(children[static_cast<size_t>(i)], 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y),
                      cellSize.y);
  }
}
