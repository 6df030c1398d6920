/*
 * Sizes a rectangle to a fixed width-to-height ratio during the layout passes. Field and parent
 * changes are noticed in DetectChanges(), which marks the rectangle for rebuilding; the actual
 * sizing happens in SetLayoutHorizontal() and then SetLayoutVertical(). The tracker records which
 * properties this component drives, and is cleared at the start of each horizontal pass and on
 * disable.
 */
#include "platform/ui/AspectRatioFitter.h"

#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

REGISTER_COMPONENT(AspectRatioFitter) {
  t.Base<UIBehaviour>();
  t.Field("aspectMode", &AspectRatioFitter::aspectMode);
  t.Field("aspectRatio", &AspectRatioFitter::aspectRatio);
}

// The bounds keep the ratio positive, since it is also used as a divisor.
float AspectRatioFitter::ratio() const { return std::clamp(aspectRatio, 0.001f, 1000.0f); }

void AspectRatioFitter::SetDirty() {
  if (RectTransform* rt = rectTransform(); rt && IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void AspectRatioFitter::OnEnable() {
  lastMode_ = aspectMode;
  lastRatio_ = aspectRatio;
  SetDirty();
}

void AspectRatioFitter::OnDisable() {
  tracker_.Clear();
  // Marks the rectangle directly, without the IsActive() test in SetDirty(), so that switching off
  // still causes a layout.
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void AspectRatioFitter::DetectChanges() {
  // Fitting to the parent follows the parent's size, which nothing else reports here.
  Vector2 parentSize(-1, -1);
  if (aspectMode == AspectMode::FitInParent || aspectMode == AspectMode::EnvelopeParent)
    if (RectTransform* rt = rectTransform(); rt && rt->parentRect()) parentSize = rt->parentRect()->size();
  // In modes that do not follow the parent, parentSize stays (-1, -1), so resizing the parent
  // triggers nothing.
  if (aspectMode == lastMode_ && aspectRatio == lastRatio_ && parentSize == lastParentSize_) return;
  lastMode_ = aspectMode;
  lastRatio_ = aspectRatio;
  lastParentSize_ = parentSize;
  SetDirty();
}

void AspectRatioFitter::FitToParent() {
  RectTransform* rt = rectTransform();
  RectTransform* parent = rt->parentRect();
  if (!parent) return;
  tracker_.Add(this, rt, DrivenAnchors | DrivenAnchoredPosition | DrivenSizeDelta);
  // With anchors stretched over the parent, the size delta is the difference from the parent's
  // size, which is what gets computed below.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->anchoredPosition = {0, 0};
  const Vector2 ps = parent->size();
  Vector2 delta(0, 0);
  // Fit: limited by the narrower side; envelope: by the wider one.
  const bool parentWider = ps.y * ratio() < ps.x;
  // Example with a 200 x 100 parent and ratio 1: fitting sets delta.x to 100 - 200 = -100, giving
  // 100 x 100; enveloping sets delta.y to 200 - 100 = 100, giving 200 x 200.
  if (parentWider != (aspectMode == AspectMode::FitInParent))
    delta.y = ps.x / ratio() - ps.y;
  else
    delta.x = ps.y * ratio() - ps.x;
  rt->SetSizeDelta(delta);
}

void AspectRatioFitter::SetLayoutHorizontal() {
  tracker_.Clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  switch (aspectMode) {
    case AspectMode::HeightControlsWidth:
      tracker_.Add(this, rt, DrivenSizeDeltaX);
      // A height of 50 with ratio 2 gives a width of 100.
      rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rt->size().y * ratio());
      break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
      FitToParent();
      break;
    default:
      break;
  }
}

// Does not clear the tracker, which would drop what the horizontal pass has just added. The width
// is final by now, so the height can be derived from it.
void AspectRatioFitter::SetLayoutVertical() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  switch (aspectMode) {
    case AspectMode::WidthControlsHeight:
      tracker_.Add(this, rt, DrivenSizeDeltaY);
      rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rt->size().x / ratio());
      break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
      FitToParent();
      break;  // the parent's height is known now
    default:
      break;
  }
}
