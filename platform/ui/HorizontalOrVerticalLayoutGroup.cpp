/*
 * Measures and places children in a line, with one routine per pass that serves both axes and both
 * orientations. CalcAlongAxis combines the child sizes and stores the totals; along the group's
 * axis, SetChildrenAlongAxis reads those totals back to share out the real size, so an axis must
 * be measured before it is placed. Both take child sizes from GetChildSizes with the same flags,
 * which keeps the totals and the placed cells in agreement.
 */
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

REGISTER_COMPONENT(HorizontalOrVerticalLayoutGroup) {
  t.Base<LayoutGroup>();
  t.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing);
  t.Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth);
  t.Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
  t.Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth);
  t.Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
  t.Field("childScaleWidth", &HorizontalOrVerticalLayoutGroup::childScaleWidth);
  t.Field("childScaleHeight", &HorizontalOrVerticalLayoutGroup::childScaleHeight);
  t.Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
}

HorizontalOrVerticalLayoutGroup::Values HorizontalOrVerticalLayoutGroup::Current() const {
  return {spacing,
          {childForceExpandWidth, childForceExpandHeight, childControlWidth, childControlHeight, childScaleWidth,
           childScaleHeight, reverseArrangement}};
}

bool HorizontalOrVerticalLayoutGroup::FieldsChanged() {
  Values v = Current();
  if (lastValid_ && v == last_) return false;
  last_ = v;
  lastValid_ = true;
  return true;
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
  if (!controlSize) {
    // Equal minimum and preferred sizes leave no range to grow in; force expand below can still
    // give the child a share of the surplus.
    min = preferred = child->sizeDelta[axis];
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
  // Across the group's axis the largest child counts; along it they add up.
  const bool alongOtherAxis = isVertical != (axis == 1);
  const auto& children = rectChildren();
  for (RectTransform* child : children) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (useScale) {
      // The flexible size is scaled too, because the placing pass advances by childSize * scale;
      // that way the shares add up to the surplus.
      const float s = child->transform()->localScale()[axis];
      min *= s;
      preferred *= s;
      flexible *= s;
    }
    if (alongOtherAxis) {
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  // The loop added a gap after every child, but the last one has none: three children of 50 with
  // spacing 10 and no padding make 180 - 10 = 170. An empty group added no gap and stays at its
  // padding.
  if (!alongOtherAxis && !children.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  // Keeps the preferred total from falling below the minimum, as the placing pass interpolates
  // between the two.
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const float size = rectTransform()->size()[axis];
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float alignment = GetAlignmentOnAxis(axis);
  const bool alongOtherAxis = isVertical != (axis == 1);
  const auto& children = rectChildren();
  const int n = static_cast<int>(children.size());
  // Reversing changes the visiting order, not the direction of placing: with 3 children, k = 0
  // picks index 2 and still gets the first position.
  auto child = [&](int k) { return children[static_cast<size_t>(reverseArrangement ? n - 1 - k : k)]; };

  if (alongOtherAxis) {
    const float innerSize = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    for (int k = 0; k < n; ++k) {
      RectTransform* c = child(k);
      float min, preferred, flexible;
      GetChildSizes(c, axis, controlSize, forceExpand, min, preferred, flexible);
      const float scale = useScale ? c->transform()->localScale()[axis] : 1.0f;
      // With an inner size of 200, a child with minimum 50 and preferred 120 gets 120, or the full
      // 200 when flexible. The upper bound is raised to at least `min` because std::clamp needs
      // its bounds in order.
      const float required = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
      const float start = GetStartOffset(axis, required * scale);
      if (controlSize) {
        SetChildAlongAxisWithScale(c, axis, start, required, scale);
      } else {
        // The child keeps its size and shifts inside its cell: a cell of 200 and a child of 100 at
        // alignment 0.5 give 50.
        const float offsetInCell = (required - c->sizeDelta[axis]) * alignment;
        SetChildAlongAxisWithScale(c, axis, start + offsetInCell, scale);
      }
    }
    return;
  }

  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float flexibleMultiplier = 0;
  const float surplus = size - GetTotalPreferredSize(axis);
  // Surplus is shared in proportion to the flexible sizes: 90 over flexible sizes 1 and 2 gives a
  // multiplier of 30, so 30 and 60. With no flexible child the line is aligned as one block
  // instead.
  if (surplus > 0) {
    if (GetTotalFlexibleSize(axis) == 0)
      pos = GetStartOffset(axis, GetTotalPreferredSize(axis) -
                                     static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
    else if (GetTotalFlexibleSize(axis) > 0)
      flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
  }
  // Between the minimum and the preferred sizes the children grow together.
  float minMaxLerp = 0;
  // Equal totals would divide by zero. A size of 150 between totals of 100 and 200 gives 0.5, so a
  // child with 20 and 60 gets 40. The clamp stops children at their minimum when the group is too
  // small, and they then run past its end.
  if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
    minMaxLerp =
        std::clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)), 0.0f, 1.0f);
  for (int k = 0; k < n; ++k) {
    RectTransform* c = child(k);
    float min, preferred, flexible;
    GetChildSizes(c, axis, controlSize, forceExpand, min, preferred, flexible);
    const float scale = useScale ? c->transform()->localScale()[axis] : 1.0f;
    float childSize = min + (preferred - min) * minMaxLerp;
    childSize += flexible * flexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxisWithScale(c, axis, pos, childSize, scale);
    } else {
      const float offsetInCell = (childSize - c->sizeDelta[axis]) * alignment;
      SetChildAlongAxisWithScale(c, axis, pos + offsetInCell, scale);
    }
    // Advances by the cell and not by the child's own size, which is what spreads uncontrolled
    // children apart under force expand.
    pos += childSize * scale + spacing;
  }
}
