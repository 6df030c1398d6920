/*
 * Holds the change check shared by the safe-area components and the edge measurements they use.
 * Update compares screen, safe area and transform with the last run, refreshes the layout, then
 * calls the derived ApplySafeArea.
 */
#include "framework/services/GameEngineSafeAreaBase.h"

#include "framework/services/GameEngineSafeArea.h"
#include "platform/core/Widget.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

REGISTER_COMPONENT(GameEngineSafeAreaBase) {
  t.Field("rectTransform", &GameEngineSafeAreaBase::rectTransform);
  t.Field("debug", &GameEngineSafeAreaBase::debug);
}

void GameEngineSafeAreaBase::Awake() {
  if (!rectTransform) rectTransform = GetComponent<RectTransform>();
  if (rectTransform) initialRectTransform = rectTransform->rect();
}

void GameEngineSafeAreaBase::ApplySafeArea(const Rect&) {}

void GameEngineSafeAreaBase::Update() {
  if (!rectTransform) return;
  const Vector2 screenSize(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  const Rect safeArea = GameEngineSafeArea::GetSafeArea();
  Transform* t = transform();
  if (applied_ && screenSize == lastScreenSize && safeArea == lastSafeArea && !t->hasChanged) return;
  applied_ = true;
  lastScreenSize = screenSize;
  lastSafeArea = safeArea;
  // The element's place on screen must be current before it is measured.
  if (UISystem* ui = UISystem::Get()) ui->UpdateLayout();
  ApplySafeArea(safeArea);
  // Cleared only after the adjustment, which may itself move the element; otherwise that change
  // would trigger another run in the next frame.
  t->hasChanged = false;
}

// Only the position is scaled from pixels; the width is used as it is. World x 1136 on a screen
// 2272 wide gives 568, and with width 200 and pivot 0.5 the left edge is 468.
float GameEngineSafeAreaBase::ElementLeft() const {
  const RectTransform* rt = rectTransform.Get();
  if (!rt) return 0;
  const float x = transform()->position().x * GameEngineSafeArea::kReferenceWidth / static_cast<float>(Screen::width());
  return x - rt->rect().width * rt->pivot.x;
}

float GameEngineSafeAreaBase::ElementRight() const {
  const RectTransform* rt = rectTransform.Get();
  return rt ? ElementLeft() + rt->rect().width : 0;
}
