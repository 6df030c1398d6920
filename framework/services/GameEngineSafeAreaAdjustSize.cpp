/*
 * Sets the element's size delta to its initial size plus the weighted inset of one side, each time
 * the base class reports a change. Starting from the recorded size keeps the growth from piling
 * up.
 */
#include "framework/services/GameEngineSafeAreaAdjustSize.h"

#include "framework/services/GameEngineSafeArea.h"
#include "platform/core/Widget.h"
#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(GameEngineSafeAreaAdjustSize) {
  t.Base<GameEngineSafeAreaBase>();
  t.Field("side", &GameEngineSafeAreaAdjustSize::side);
  t.Field("factor", &GameEngineSafeAreaAdjustSize::factor);
}

void GameEngineSafeAreaAdjustSize::Awake() {
  // Must come first, since it finds the rectTransform read on the next line.
  GameEngineSafeAreaBase::Awake();
  if (RectTransform* rt = rectTransform.Get()) initialSize = rt->sizeDelta;
}

void GameEngineSafeAreaAdjustSize::ApplySafeArea(const Rect& safeArea) {
  RectTransform* rt = rectTransform.Get();
  if (!rt) return;
  // Each side grows by its own inset: a simulated notch need not sit on both sides alike.
  Vector2 grow(0, 0);
  switch (side) {
    case Direction::Left:
      grow.x = safeArea.x;
      break;
    case Direction::Right:
      // The right inset is what remains beyond the safe area: with xMax 1086 it is 50, and a
      // factor of 0.5 widens the element by 25.
      grow.x = GameEngineSafeArea::kReferenceWidth - safeArea.xMax();
      break;
    case Direction::Top:
      grow.y = GameEngineSafeArea::kReferenceHeight - safeArea.yMax();
      break;
    case Direction::Bottom:
      grow.y = safeArea.y;
      break;
  }
  const Vector2 size = initialSize + grow * factor;
  if (rt->sizeDelta != size) rt->SetSizeDelta(size);
}
