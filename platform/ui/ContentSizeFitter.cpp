/*
 * Resizes the object's own rect transform to its minimum or preferred size, one axis at a time,
 * and records the driven axes in m_Tracker. Changed fit modes are found by comparing them with
 * lastH_ and lastV_, and lead to a rebuild request. The horizontal pass must come before the
 * vertical one, because it clears the tracker for both axes.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(ContentSizeFitter) {
  t.Base<UIBehaviour>();
  t.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
  t.Field("verticalFit", &ContentSizeFitter::verticalFit);
}

void ContentSizeFitter::SetDirty() {
  if (RectTransform* rt = rectTransform(); rt && IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void ContentSizeFitter::OnEnable() {
  lastH_ = horizontalFit;
  lastV_ = verticalFit;
  SetDirty();
}

void ContentSizeFitter::OnDisable() {
  m_Tracker.Clear();
  // Marks the layout directly, because SetDirty does so only while IsActive() holds.
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void ContentSizeFitter::DetectChanges() {
  if (horizontalFit == lastH_ && verticalFit == lastV_) return;
  lastH_ = horizontalFit;
  lastV_ = verticalFit;
  SetDirty();
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  if (fit == FitMode::Unconstrained) {
    m_Tracker.Add(this, rt, DrivenNone);
    return;
  }
  m_Tracker.Add(this, rt, axis == 0 ? DrivenSizeDeltaX : DrivenSizeDeltaY);
  const float size =
      fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
  m_Tracker.Clear();
  HandleSelfFittingAlongAxis(0);
}

void ContentSizeFitter::SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }
