/*
 * Offsets the content by its change in height between two calls, one before and one after the
 * change.
 */
#include "framework/ui/GameEngineScrollRect.h"

#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(GameEngineScrollRect) {
  t.Base<ScrollRect>();
  t.Operation("ApplyScroll", &GameEngineScrollRect::ApplyScroll);
}

float GameEngineScrollRect::RecordScroll() const {
  const RectTransform* c = content.Get();
  return c ? c->size().y : 0;
}

void GameEngineScrollRect::ApplyScroll(float height) {
  RectTransform* c = content.Get();
  const RectTransform* self = rectTransform();
  if (!c || !self) return;
  const float now = c->size().y;
  if (now <= self->size().y) return;
  // Recorded at 500 and now 620, the content moves up 120; a shrunken one moves down.
  const float grown = now - height;
  c->SetAnchoredPosition(c->anchoredPosition + Vector2(0, grown));
  contentStartPosition.y += grown;
}
