/*
 * Replaces only the base's test of the `to` end; the `from` end must still be active in the
 * hierarchy.
 */
#include "framework/ui/GameEngineUILineConnectionForCircle.h"

#include "platform/core/Widget.h"
#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(GameEngineUILineConnectionForCircle) { t.Base<GameEngineUILineConnection>(); }

bool GameEngineUILineConnectionForCircle::ToIsActive(const RectTransform& end) const {
  return end.widget()->activeSelf();
}
