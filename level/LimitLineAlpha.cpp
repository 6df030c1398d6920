/*
 * Awake finds the line on its own object and the Image at either end, and LateUpdate lowers the
 * line's alpha to the smallest of those it has.
 */
#include "level/LimitLineAlpha.h"

#include "framework/ui/GameEngineUILineConnection.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

REGISTER_COMPONENT(LimitLineAlpha) {}

void LimitLineAlpha::Awake() {
  connection = GetComponent<GameEngineUILineConnection>();
  if (!RequireReference(*this, "connection", connection)) return;
  if (connection->from) leftImage = connection->from->widget()->GetComponent<Image>();
  if (connection->to) rightImage = connection->to->widget()->GetComponent<Image>();
  RequireReferences(*this, "leftImage", leftImage, "rightImage", rightImage);
}

void LimitLineAlpha::LateUpdate() {
  if (!connection) return;
  float alpha = connection->color.a;
  if (leftImage) alpha = std::min(alpha, leftImage->color.a);
  if (rightImage) alpha = std::min(alpha, rightImage->color.a);
  // A redraw is needed only after a change: a line at 0.8 between ends at 1 and 0.3 drops to 0.3,
  // and the next frame returns here.
  if (alpha == connection->color.a) return;
  connection->color.a = alpha;
  connection->Redraw();
}
