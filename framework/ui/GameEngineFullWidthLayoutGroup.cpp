/*
 * Lays the children out as a strip of pages, each as wide as the group's parent. CalcAlongAxis
 * reports the strip's size in the input passes, and the placing passes then position the pages.
 * The page size is read from the parent afresh in each pass, and FieldsChanged keeps it in its
 * snapshot so that a resized parent counts as a change.
 */
#include "framework/ui/GameEngineFullWidthLayoutGroup.h"

#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineFullWidthLayoutGroup) {
  t.Base<LayoutGroup>();
  t.Field("m_Spacing", &GameEngineFullWidthLayoutGroup::m_Spacing);
  t.Field("m_ChildForceExpandWidth", &GameEngineFullWidthLayoutGroup::m_ChildForceExpandWidth);
  t.Field("m_ChildForceExpandHeight", &GameEngineFullWidthLayoutGroup::m_ChildForceExpandHeight);
}

void GameEngineFullWidthLayoutGroup::SetSpacing(float v) {
  if (v == m_Spacing) return;
  m_Spacing = v;
  SetDirty();
}

void GameEngineFullWidthLayoutGroup::SetChildForceExpandWidth(bool v) {
  if (v == m_ChildForceExpandWidth) return;
  m_ChildForceExpandWidth = v;
  SetDirty();
}

void GameEngineFullWidthLayoutGroup::SetChildForceExpandHeight(bool v) {
  if (v == m_ChildForceExpandHeight) return;
  m_ChildForceExpandHeight = v;
  SetDirty();
}

bool GameEngineFullWidthLayoutGroup::FieldsChanged() {
  const Values v{m_Spacing, m_ChildForceExpandWidth, m_ChildForceExpandHeight, ParentSize()};
  if (lastValid_ && v == last_) return false;
  last_ = v;
  lastValid_ = true;
  return true;
}

Vector2 GameEngineFullWidthLayoutGroup::ParentSize() const {
  const RectTransform* self = rectTransform();
  const RectTransform* parent = self ? self->parentRect() : nullptr;
  return parent ? parent->size() : Vector2(0);
}

void GameEngineFullWidthLayoutGroup::CalcAlongAxis(int axis) {
  const float page = ParentSize()[axis];
  const float flexible = (axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight) ? 1.0f : 0.0f;
  const auto& children = rectChildren();
  const float n = static_cast<float>(children.size());
  float min = 0, flex = 0;
  // Three pages of 800 with spacing 20 and no padding need 2440. The check for an empty group
  // matters because n - 1 would otherwise subtract one spacing.
  if (axis == 0) {
    // Side by side: the pages and the gaps between them.
    min = page * n + (children.empty() ? 0 : m_Spacing * (n - 1)) + static_cast<float>(padding.horizontal());
    flex = flexible * n;
  } else {
    // Pages stand side by side, so one page height covers them all, however many there are.
    min = (children.empty() ? 0 : page) + static_cast<float>(padding.vertical());
    flex = children.empty() ? 0 : flexible;
  }
  // The same value serves as minimum and preferred, so a size fitter gives the full strip in
  // either mode.
  SetLayoutInputForAxis(min, min, flex, axis);
}

void GameEngineFullWidthLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0);
}

void GameEngineFullWidthLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }

void GameEngineFullWidthLayoutGroup::SetLayoutHorizontal() {
  const float page = ParentSize().x;
  float x = static_cast<float>(padding.left);
  for (RectTransform* child : rectChildren()) {
    // The child's own preferred width is not consulted; the page width replaces it.
    SetChildAlongAxis(child, 0, x, page);
    x += page + m_Spacing;
  }
}

void GameEngineFullWidthLayoutGroup::SetLayoutVertical() {
  const RectTransform* self = rectTransform();
  if (!self) return;
  const float height = self->size().y;
  const float inner = height - static_cast<float>(padding.vertical());
  for (RectTransform* child : rectChildren()) {
    const float min = LayoutUtility::GetMinHeight(child);
    float flexible = LayoutUtility::GetFlexibleHeight(child);
    if (m_ChildForceExpandHeight) flexible = std::max(flexible, 1.0f);
    // A flexible child may grow to the space inside the padding, a fixed one stops at its
    // preferred height. In a group 600 high with 100 of vertical padding, a fixed child preferring
    // 300 gets 300 and a flexible one gets 500.
    const float limit = flexible > 0 ? height : LayoutUtility::GetPreferredHeight(child);
    const float h = Math::Clamp(inner, min, limit);
    SetChildAlongAxis(child, 1, GetStartOffset(1, h), h);
  }
}
