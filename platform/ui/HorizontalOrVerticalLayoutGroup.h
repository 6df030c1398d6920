#pragma once
// The shared work of the horizontal and vertical groups: children side by side along the
// group's axis with `spacing` between them, and across it each on its own.
//
// With `childControlWidth` / `childControlHeight` the group sets the children's sizes from
// their layout sizes: along the axis every child gets its minimum, grows toward its preferred
// size as room allows, and shares what is left by its flexible size; across the axis each
// child is as large as the group allows (up to its preferred size unless flexible). Without
// control a child keeps its own size. `childForceExpandWidth/Height` count every child as
// flexible (at least 1), so surplus room is shared out (with control) or spread between the
// children (without). `childScaleWidth/Height` count the children's local scale.
// `reverseArrangement` places the last child first.

#include "platform/ui/LayoutGroup.h"

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childScaleWidth = false;
  bool childScaleHeight = false;
  bool reverseArrangement = false;

 protected:
  /// Input pass along `axis` (0 horizontal, 1 vertical) for a vertical group or not.
  void CalcAlongAxis(int axis, bool isVertical);
  /// Placing pass along `axis`.
  void SetChildrenAlongAxis(int axis, bool isVertical);
  bool FieldsChanged() override;

 private:
  void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                     float& flexible) const;
  struct Values {
    float spacing;
    bool flags[7];
    bool operator==(const Values&) const = default;
  };
  Values Current() const;
  Values last_{};
  bool lastValid_ = false;
};
