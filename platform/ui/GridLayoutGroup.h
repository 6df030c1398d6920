#pragma once
// Children in a grid of equal cells (`cellSize`, `spacing` between cells), filled from
// `startCorner` along `startAxis` (rows first for Horizontal). The number of columns comes
// from `constraint`: Flexible fits as many as the width allows, FixedColumnCount and
// FixedRowCount take `constraintCount` columns or rows. The grid as a whole is placed by
// `childAlignment`. Children get the cell size (the group drives their sizes).

#include "platform/core/FieldCodec.h"
#include "platform/ui/LayoutGroup.h"

enum class GridCorner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
enum class GridAxis { Horizontal = 0, Vertical = 1 };
enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

template <>
struct EnumNames<GridCorner> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, GridCorner>> List() {
    return {{"UpperLeft", GridCorner::UpperLeft},
            {"UpperRight", GridCorner::UpperRight},
            {"LowerLeft", GridCorner::LowerLeft},
            {"LowerRight", GridCorner::LowerRight}};
  }
};
template <>
struct EnumNames<GridAxis> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, GridAxis>> List() {
    return {{"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical}};
  }
};
template <>
struct EnumNames<GridConstraint> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, GridConstraint>> List() {
    return {{"Flexible", GridConstraint::Flexible},
            {"FixedColumnCount", GridConstraint::FixedColumnCount},
            {"FixedRowCount", GridConstraint::FixedRowCount}};
  }
};

class GridLayoutGroup : public LayoutGroup {
 public:
  GridCorner startCorner = GridCorner::UpperLeft;
  GridAxis startAxis = GridAxis::Horizontal;
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  GridConstraint constraint = GridConstraint::Flexible;
  /// Columns or rows for the fixed constraints (at least 1).
  int constraintCount = 2;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

  /// Columns and rows of the last placing pass.
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 protected:
  bool FieldsChanged() override;

 private:
  void SetCellsAlongAxis(int axis);
  int count() const { return std::max(1, constraintCount); }
  int columns_ = 0, rows_ = 0;
  struct Values {
    int corner, axis, constraint, count;
    Vector2 cell, spacing;
    bool operator==(const Values&) const = default;
  };
  Values last_{};
  bool lastValid_ = false;
};
