#include "framework/services/GameEngineSafeAreaAdjustPos.h"

#include "platform/core/Widget.h"
#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(GameEngineSafeAreaAdjustPos) {
  t.Base<GameEngineSafeAreaBase>();
  t.Field("posAdjust", &GameEngineSafeAreaAdjustPos::posAdjust);
}

// A UI element's local x and y follow its anchors: its place is moved through the anchored
// position, which shifts the local position by the same amount.

void GameEngineSafeAreaAdjustPos::Awake() {
  GameEngineSafeAreaBase::Awake();
  if (RectTransform* rt = rectTransform.Get()) {
    initialPos = rt->anchoredPosition;
  } else {
    const Vector3& p = transform()->localPosition();
    initialPos = Vector2(p.x, p.y);
  }
}

void GameEngineSafeAreaAdjustPos::ApplySafeArea(const Rect&) {
  const Vector2 target = initialPos + posAdjust;
  if (RectTransform* rt = rectTransform.Get()) {
    if (rt->anchoredPosition != target) rt->SetAnchoredPosition(target);
  } else if (Vector2(transform()->localPosition()) != target) {
    transform()->SetLocalPosition(Vector3(target.x, target.y, transform()->localPosition().z));
  }
  const Vector3& p = transform()->localPosition();
  if (p.z != 0) transform()->SetLocalPosition(Vector3(p.x, p.y, 0));
}
