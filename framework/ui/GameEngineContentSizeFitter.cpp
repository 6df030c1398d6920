/*
 * Fits the object's own rectangle to the size its layout elements report, one axis per layout
 * pass. The setters, OnEnable and DetectChanges only mark the rectangle through SetDirty; the
 * sizes are written later, in SetLayoutHorizontal and SetLayoutVertical. Both passes share one
 * tracker, which the horizontal pass clears, so that pass has to run first.
 */
#include "framework/ui/GameEngineContentSizeFitter.h"

#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineContentSizeFitter) {
  t.Base<UIBehaviour>();
  t.Field("m_HorizontalFit", &GameEngineContentSizeFitter::m_HorizontalFit);
  t.Field("m_VerticalFit", &GameEngineContentSizeFitter::m_VerticalFit);
  t.Field("useParentMinHeight", &GameEngineContentSizeFitter::useParentMinHeight);
  t.Field("useParentMinWidth", &GameEngineContentSizeFitter::useParentMinWidth);
  t.Field("m_Rect", &GameEngineContentSizeFitter::m_Rect);
  t.Field("m_RectParent", &GameEngineContentSizeFitter::m_RectParent);
}

RectTransform* GameEngineContentSizeFitter::rect() {
  if (!m_Rect) m_Rect = rectTransform();
  return m_Rect.Get();
}

RectTransform* GameEngineContentSizeFitter::rectParent() {
  if (!m_RectParent)
    if (RectTransform* r = rect()) m_RectParent = r->parentRect();
  return m_RectParent.Get();
}

void GameEngineContentSizeFitter::SetHorizontalFit(FitMode mode) {
  if (mode == m_HorizontalFit) return;
  m_HorizontalFit = mode;
  SetDirty();
}

void GameEngineContentSizeFitter::SetVerticalFit(FitMode mode) {
  if (mode == m_VerticalFit) return;
  m_VerticalFit = mode;
  SetDirty();
}

void GameEngineContentSizeFitter::SetDirty() {
  if (RectTransform* rt = rectTransform(); rt && IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

// The parent's size is read only while a switch is on; otherwise zero stands in, so resizing a
// parent that is not followed causes no rebuild.
GameEngineContentSizeFitter::Values GameEngineContentSizeFitter::Current() {
  const RectTransform* parent = (useParentMinHeight || useParentMinWidth) ? rectParent() : nullptr;
  return {m_HorizontalFit, m_VerticalFit, useParentMinHeight, useParentMinWidth, parent ? parent->size() : Vector2(0)};
}

void GameEngineContentSizeFitter::OnEnable() {
  // Taken before marking, so the next DetectChanges does not see the starting values as a change
  // and mark again.
  last_ = Current();
  SetDirty();
}

void GameEngineContentSizeFitter::OnDisable() {
  m_Tracker.Clear();
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void GameEngineContentSizeFitter::DetectChanges() {
  // Fields written by data or code, and a parent that changed size while it is followed.
  const Values v = Current();
  if (v == last_) return;
  last_ = v;
  SetDirty();
}

void GameEngineContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
  RectTransform* rt = rect();
  if (!rt) return;
  // Step 1: a free axis is left alone.
  const FitMode fit = axis == 0 ? m_HorizontalFit : m_VerticalFit;
  if (fit == FitMode::Unconstrained) {
    m_Tracker.Add(this, rt, DrivenNone);
    return;
  }
  // Step 2: the size its elements ask for.
  m_Tracker.Add(this, rt, axis == 0 ? DrivenSizeDeltaX : DrivenSizeDeltaY);
  float size =
      fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  // Step 3: at least the parent's size where asked.
  const bool useParent = axis == 0 ? useParentMinWidth : useParentMinHeight;
  // A preferred width of 300 in a parent 500 wide becomes 500, while 700 stays 700. An
  // unconstrained axis has returned by now, so the parent switches have no effect on it.
  if (useParent)
    if (RectTransform* parent = rectParent()) size = std::max(size, parent->size()[axis]);
  // Step 4: the size, keeping the anchors.
  rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void GameEngineContentSizeFitter::SetLayoutHorizontal() {
  // Cleared here and not in the vertical pass, which adds its entry to the one made for the width;
  // clearing there would drop that entry.
  m_Tracker.Clear();
  HandleSelfFittingAlongAxis(0);
}

void GameEngineContentSizeFitter::SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }
