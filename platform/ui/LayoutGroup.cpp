/*
 * Gathers the children that take part in a layout, keeps the group's size totals and places
 * children by alignment, padding and pivot. CalculateLayoutInputHorizontal rebuilds rectChildren_
 * and clears the tracker, so it has to run before code that uses that list or places children.
 * Each placement records in m_Tracker which child properties it drives. Changes to the padding,
 * the alignment or a root group's own size lead to SetDirty, which asks LayoutRebuilder for a new
 * pass.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/core/Widget.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(LayoutGroup) {
  t.Base<UIBehaviour>();
  t.Field("padding", &LayoutGroup::padding);
  t.Field("childAlignment", &LayoutGroup::childAlignment);
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
  rectChildren_.clear();
  RectTransform* self = rectTransform();
  if (!self) return;
  for (Transform* t : self->transform()->children()) {
    Widget* w = t->widget();
    if (!w->activeInHierarchy()) continue;
    RectTransform* rt = RectTransform::Of(w);
    if (!rt) continue;
    // Left out only when every enabled ignorer on it says so.
    bool anyIgnorer = false, ignore = true;
    for (const auto& c : w->components()) {
      const UIBehaviour* ub = UIBehaviour::From(c.get());
      if (!ub || ub->IsDestroyed() || !ub->isActiveAndEnabled()) continue;
      if (const ILayoutIgnorer* i = ub->layoutIgnorer()) {
        anyIgnorer = true;
        if (!i->IgnoreLayout()) ignore = false;
      }
    }
    // A child with no enabled ignorer stays in, whatever its other components are.
    if (anyIgnorer && ignore) continue;
    rectChildren_.push_back(rt);
  }
  m_Tracker.Clear();
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(childAlignment);
  // The alignment counts in rows of three: 5 gives 2 across and 1 down, so 1.0 (right)
  // horizontally and 0.5 (middle) vertically.
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required =
      requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const Vector2 available = rectTransform()->size();
  // With a width of 200, padding of 10 on both sides and content of 100, the surplus is 80;
  // centred, the offset is 10 + 40 = 50.
  const float surplus = available[axis] - required;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos) {
  SetChildAlongAxisWithScale(rect, axis, pos, 1.0f);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size) {
  SetChildAlongAxisWithScale(rect, axis, pos, size, 1.0f);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float scaleFactor) {
  if (!rect) return;
  m_Tracker.Add(this, rect, DrivenAnchors | (axis == 0 ? DrivenAnchoredPositionX : DrivenAnchoredPositionY));
  // Anchored to the group's top left corner; y runs down from the top edge.
  rect->anchorMin = rect->anchorMax = Vector2(0, 1);
  Vector2 p = rect->anchoredPosition;
  // pos is the distance to the child's near edge, while anchoredPosition places its pivot. At pos
  // 10, size 40, pivot 0.5 and scale 1, x becomes 30 and y becomes -30.
  p[axis] = axis == 0 ? pos + rect->sizeDelta[axis] * rect->pivot[axis] * scaleFactor
                      : -pos - rect->sizeDelta[axis] * (1 - rect->pivot[axis]) * scaleFactor;
  rect->SetAnchoredPosition(p);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float size, float scaleFactor) {
  if (!rect) return;
  m_Tracker.Add(this, rect,
                DrivenAnchors | (axis == 0 ? (DrivenAnchoredPositionX | DrivenSizeDeltaX)
                                           : (DrivenAnchoredPositionY | DrivenSizeDeltaY)));
  rect->anchorMin = rect->anchorMax = Vector2(0, 1);
  // The size is stored unscaled; scaleFactor enters only the pivot's distance from the edge.
  rect->sizeDelta[axis] = size;
  Vector2 p = rect->anchoredPosition;
  p[axis] =
      axis == 0 ? pos + size * rect->pivot[axis] * scaleFactor : -pos - size * (1 - rect->pivot[axis]) * scaleFactor;
  rect->SetAnchoredPosition(p);
}

void LayoutGroup::SetDirty() {
  if (RectTransform* rt = rectTransform(); rt && IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

bool LayoutGroup::isRootLayoutGroup() const {
  RectTransform* self = rectTransform();
  // Only the direct parent counts: an enabled group further up does not make this one an inner
  // group.
  RectTransform* parent = self ? self->parentRect() : nullptr;
  if (!parent) return true;
  for (const auto& c : parent->widget()->components())
    if (const UIBehaviour* ub = UIBehaviour::From(c.get());
        ub && !ub->IsDestroyed() && ub->isActiveAndEnabled() && ub->isLayoutGroup())
      return false;
  return true;
}

void LayoutGroup::OnEnable() {
  lastPadding_ = padding;
  lastAlignment_ = childAlignment;
  FieldsChanged();
  SetDirty();
}

void LayoutGroup::OnDisable() {
  m_Tracker.Clear();
  // Marked directly, since SetDirty does nothing once IsActive is false.
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void LayoutGroup::OnRectTransformDimensionsChange() {
  // An inner group is sized by its parent's pass, which lays it out as well.
  if (isRootLayoutGroup()) SetDirty();
}

void LayoutGroup::DetectChanges() {
  // Called on its own before the comparison below, so it runs even when the padding or alignment
  // has changed as well.
  bool changed = FieldsChanged();
  if (!(padding == lastPadding_) || childAlignment != lastAlignment_) {
    lastPadding_ = padding;
    lastAlignment_ = childAlignment;
    changed = true;
  }
  if (changed) SetDirty();
}
