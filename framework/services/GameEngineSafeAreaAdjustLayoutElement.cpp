/*
 * Recomputes the layout element's minimum width whenever the base class reports a change. It
 * starts from the width recorded in Awake and not from the current one, so repeated adjustments do
 * not add up.
 */
#include "framework/services/GameEngineSafeAreaAdjustLayoutElement.h"

#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/ui/LayoutElement.h"

REGISTER_COMPONENT(GameEngineSafeAreaAdjustLayoutElement) {
  t.Base<GameEngineSafeAreaBase>();
  t.Field("insetLeft", &GameEngineSafeAreaAdjustLayoutElement::insetLeft);
  t.Field("insetRight", &GameEngineSafeAreaAdjustLayoutElement::insetRight);
  t.Field("factor", &GameEngineSafeAreaAdjustLayoutElement::factor);
  t.Field("layoutElement", &GameEngineSafeAreaAdjustLayoutElement::layoutElement);
}

void GameEngineSafeAreaAdjustLayoutElement::Awake() {
  GameEngineSafeAreaBase::Awake();
  // A layout element set in the scene data takes precedence over the one found here.
  if (!layoutElement) layoutElement = GetComponent<LayoutElement>();
  if (layoutElement) initialLayoutElementMinimumSize = layoutElement->minWidth;
}

void GameEngineSafeAreaAdjustLayoutElement::ApplySafeArea(const Rect& safeArea) {
  LayoutElement* le = layoutElement.Get();
  if (!le) return;
  const float safeLeft = safeArea.x, safeRight = safeArea.xMax();
  if (insetLeft == InsetMode::Enlarge) le->minWidth = initialLayoutElementMinimumSize + (safeLeft - ElementLeft());
  // With factor 1 the left terms cancel: a right edge at 1136 and a safe right edge at 1086 add
  // 50.
  if (insetRight == InsetMode::Enlarge)
    le->minWidth = initialLayoutElementMinimumSize + (ElementRight() - safeRight - safeLeft + safeLeft * factor);
  if (debug) Log::Info("GameEngineSafeAreaAdjustLayoutElement: minimum width {}", le->minWidth);
}
