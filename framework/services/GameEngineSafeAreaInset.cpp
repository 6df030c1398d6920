#include "framework/services/GameEngineSafeAreaInset.h"

#include "framework/services/GameEngineSafeArea.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

REGISTER_COMPONENT(GameEngineSafeAreaInset) {
  t.Base<GameEngineSafeAreaBase>();
  t.Field("insetLeft", &GameEngineSafeAreaInset::insetLeft);
  t.Field("insetRight", &GameEngineSafeAreaInset::insetRight);
}

namespace {
std::string V(const Vector2& v) { return Format("({:.1f}, {:.1f})", v.x, v.y); }
}  // namespace

void GameEngineSafeAreaInset::Awake() {
  GameEngineSafeAreaBase::Awake();
  if (RectTransform* rt = rectTransform.Get()) {
    initialSize = rt->sizeDelta;
    initialOffsetMin = rt->offsetMin();
    initialOffsetMax = rt->offsetMax();
  }
}

void GameEngineSafeAreaInset::ApplySafeArea(const Rect& safeArea) {
  RectTransform* rt = rectTransform.Get();
  if (!rt) return;
  const Vector2 offsetMin = rt->offsetMin(), offsetMax = rt->offsetMax();
  const float left = ElementLeft(), right = ElementRight();
  // What goes into the computation, when debugging.
  if (debug) {
    Log::Info("GameEngineSafeAreaInset: SafeArea  : {}", GameEngineSafeArea::ToString(safeArea));
    Log::Info("GameEngineSafeAreaInset: ScreenRect: {}, left: {}, right: {}", GameEngineSafeArea::ToString(rt->rect()),
              left, right);
    Log::Info("GameEngineSafeAreaInset: initialOffsetMin: {}, max: {}", V(initialOffsetMin), V(initialOffsetMax));
    Log::Info("GameEngineSafeAreaInset: currentOffsetMin: {}, max: {}", V(offsetMin), V(offsetMax));
  }
  Vector2 newMin = offsetMin, newMax = offsetMax;
  // Left edge: a gap on the left only brings the edge back towards where it was made.
  float d = safeArea.x - left;
  if (d < -0.5f) d = offsetMin.x > initialOffsetMin.x ? initialOffsetMin.x - offsetMin.x : 0;
  // Inset it (a moving inset carries the right edge along).
  if (std::fabs(d) > 0.5f) {
    newMin.x = offsetMin.x + d;
    if (insetLeft == InsetMode::Move) newMax.x = offsetMax.x + d;
    if (debug) Log::Info("GameEngineSafeAreaInset: inset left by {}", d);
  }
  // Right edge, the same the other way.
  d = safeArea.xMax() - right;
  if (d > 0.5f) d = offsetMax.x < initialOffsetMax.x ? initialOffsetMax.x - offsetMax.x : 0;
  // Inset it (a moving inset carries the left edge along).
  if (std::fabs(d) > 0.5f) {
    newMax.x = offsetMax.x + d;
    if (insetRight == InsetMode::Move) newMin.x = offsetMin.x + d;
    if (debug) Log::Info("GameEngineSafeAreaInset: inset right by {}", d);
  }
  // Set only what changed.
  if (newMin != offsetMin) rt->SetOffsetMin(newMin);
  if (newMax != offsetMax) rt->SetOffsetMax(newMax);
}
