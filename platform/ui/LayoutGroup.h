#pragma once
// Base of the layout groups: a component that places its children (the active ones that do
// not ignore layout, in sibling order: `rectChildren()`) inside its rectangle less the
// `padding`, and reports the sizes it needs to its own parent. Derived groups fill the input
// passes with SetLayoutInputForAxis and place children with SetChildAlongAxis.
//
// `childAlignment` (0..8, TextAnchor order: upper left, upper centre, upper right, middle
// left .. lower right) places the children when they take less room than the group has.
// Positions along an axis are measured from the group's left edge (horizontal) or top edge
// (vertical), padding included.

#include "platform/render/TextLayout.h"
#include "platform/ui/DrivenRectTransformTracker.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/RectOffset.h"
#include "platform/ui/UIBehaviour.h"

#include <vector>

class RectTransform;

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // The input passes: the base collects the children (horizontal pass only).
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override = 0;
  float GetMinWidth() const override { return GetTotalMinSize(0); }
  float GetPreferredWidth() const override { return GetTotalPreferredSize(0); }
  float GetFlexibleWidth() const override { return GetTotalFlexibleSize(0); }
  float GetMinHeight() const override { return GetTotalMinSize(1); }
  float GetPreferredHeight() const override { return GetTotalPreferredSize(1); }
  float GetFlexibleHeight() const override { return GetTotalFlexibleSize(1); }
  int GetLayoutPriority() const override { return 0; }

  /// The children laid out, as of the last horizontal input pass.
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }
  /// Marks this group's layout for a rebuild.
  void SetDirty();
  /// No enabled layout group on the parent: this group is the root of its layout.
  bool isRootLayoutGroup() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;
  void OnTransformChildrenChanged() override { SetDirty(); }
  void OnTransformParentChanged() override { SetDirty(); }
  void DetectChanges() override;

 protected:
  float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
  float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
  float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  /// 0, 0.5 or 1: where the alignment puts the children along the axis.
  float GetAlignmentOnAxis(int axis) const;
  /// Where children that need `requiredSpaceWithoutPadding` start along the axis.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  /// Places a child at `pos` from the start edge with `size` (or keeping its size), scaled
  /// by `scaleFactor` for the position.
  void SetChildAlongAxis(RectTransform* rect, int axis, float pos);
  void SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size);
  void SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float scaleFactor);
  void SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float size, float scaleFactor);
  /// Derived groups compare their own fields here and call SetDirty on a change.
  virtual bool FieldsChanged() { return false; }

  DrivenRectTransformTracker m_Tracker;

 private:
  std::vector<RectTransform*> rectChildren_;
  float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};
  RectOffset lastPadding_;
  TextAnchor lastAlignment_ = TextAnchor::UpperLeft;
};
