#pragma once
// A layout group that lays its children out in rows, left to right at their preferred widths,
// wrapping to a new row where the next child does not fit. Rows stack from the top, or from
// the bottom for a lower alignment (which also fills them from the last child backwards); a
// row that leaves room is placed by the child alignment, or spread out by its gaps or its
// children. The group reports the height its rows take, so a size fitter can follow it.
//
// Lives in the toolkit's layout passes: the width comes from the horizontal placing pass,
// the rows are measured in the vertical input pass and placed in the two placing passes.

#include "platform/ui/LayoutGroup.h"

#include <vector>

class GameEngineFlowLayoutGroup : public LayoutGroup {
 public:
  /// Gap between children in a row / between rows (canvas units).
  float SpacingX = 0;
  float SpacingY = 0;
  /// Spread a row's surplus width into its gaps.
  bool ExpandHorizontalSpacing = false;
  /// Spread a row's surplus width over its children.
  bool ChildForceExpandWidth = false;
  /// Make every child as tall as its row.
  bool ChildForceExpandHeight = false;
  /// A child whose preferred width is 0 gets the width of one of `ChildColumns` columns.
  bool ChildForceWidth = false;
  int ChildColumns = 4;
  /// Height of the rows, measured in the vertical input pass.
  float _layoutHeight = 0;
  /// Children in the fullest row of the last pass (the focus grid reads it as its columns).
  int columnCount = 0;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  bool FieldsChanged() override;

 private:
  /// Walks the children row by row; places them along `axis` unless `measuring`. Returns
  /// the total height.
  float LayoutRows(int axis, bool measuring);
  void LayoutRow(float rowWidth, float rowHeight, float availableWidth, float startX, float rowTop, int axis);
  float ColumnWidth(float availableWidth) const;
  bool isCentre() const;
  bool isRight() const;
  bool isMiddle() const;
  bool isLower() const;

  /// The children of the row being built.
  std::vector<RectTransform*> _rowList;
  struct Values {
    float spacing[2];
    bool flags[4];
    int columns;
    bool operator==(const Values&) const = default;
  };
  Values Current() const;
  Values last_{};
  bool lastValid_ = false;
};
