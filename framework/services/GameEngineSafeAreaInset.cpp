#include "framework/services/GameEngineSafeAreaInset.h"

#include "framework/services/GameEngineSafeArea.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/ui/RectTransform.h"

#include <fmt/format.h>

#include <cmath>

REGISTER_COMPONENT(GameEngineSafeAreaInset) {
  t.Base<GameEngineSafeAreaBase>();
  t.Field("insetLeft", &GameEngineSafeAreaInset::insetLeft);
  t.Field("insetRight", &GameEngineSafeAreaInset::insetRight);
}

namespace {
std::string V(const Vector2& v) { return fmt::format("({:.1f}, {:.1f})", v.x, v.y); }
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
  // What goes into the computation, with debug.
  if (debug) {
    Log::Info("GameEngineSafeAreaInset: SafeArea  : {}", GameEngineSafeArea::ToString(safeArea));
    Log::Info("GameEngineSafeAreaInset: ScreenRect: {}, left: {}, right: {}", GameEngineSafeArea::ToString(rt->rect()),
              left, right);
    Log::Info("GameEngineSafeAreaInset: initialOffsetMin: {}, max: {}", V(initialOffsetMin), V(initialOffsetMax));
    Log::Info("GameEngineSafeAreaInset: currentOffsetMin: {}, max: {}", V(offsetMin), V(offsetMax));
  }
  Vector2 newMin = offsetMin, newMax = offsetMax;
  // How far the left edge moves: into the safe area, or, with a gap on its left, back towards
  // where it was made (and no further).
  float d = safeArea.x - left;
  if (d < -0.5f) d = offsetMin.x > initialOffsetMin.x ? initialOffsetMin.x - offsetMin.x : 0;
  // Move the left edge by that (with Move the right edge too).
  if (std::fabs(d) > 0.5f) {
    newMin.x = offsetMin.x + d;
    if (insetLeft == InsetMode::Move) newMax.x = offsetMax.x + d;
    if (debug) Log::Info("GameEngineSafeAreaInset: inset left by {}", d);
  }
  // How far the right edge moves, the same the other way.
  d = safeArea.xMax() - right;
  if (d > 0.5f) d = offsetMax.x < initialOffsetMax.x ? initialOffsetMax.x - offsetMax.x : 0;
  // Move the right edge by that (with Move the left edge to match it).
  if (std::fabs(d) > 0.5f) {
    newMax.x = offsetMax.x + d;
    if (insetRight == InsetMode::Move) newMin.x = offsetMin.x + d;
    if (debug) Log::Info("GameEngineSafeAreaInset: inset right by {}", d);
  }
  // Write only the offsets that changed.
  if (newMin != offsetMin) rt->SetOffsetMin(newMin);
  if (newMax != offsetMax) rt->SetOffsetMax(newMax);
}
