#include "framework/ui/GameEngineUIParticle.h"

#include "platform/core/Widget.h"
#include "platform/ui/RectTransform.h"

namespace {

/// Moves `w` by `delta` in world space (a rect transform through its anchored position,
/// which owns its local x and y).
void MoveInWorld(Widget& w, const Vector3& delta) {
  Transform& t = w.transform();
  const Vector3 target = t.position() + delta;
  RectTransform* rt = RectTransform::Of(&w);
  if (!rt) {
    t.SetPosition(target);
    return;
  }
  const Transform* parent = t.parent();
  const Vector3 local = parent ? parent->InverseTransformPoint(target) : target;
  const Vector3 localDelta = local - t.localPosition();
  rt->SetAnchoredPosition(rt->anchoredPosition + Vector2(localDelta));
  if (localDelta.z != 0) t.SetLocalPosition({t.localPosition().x, t.localPosition().y, local.z});
}

}  // namespace

void GameEngineUIParticle::Tick(float t) {
  // Step 1: gone, or fallen out of sight.
  Widget* w = widget.Get();
  if (!w) return;
  if (w->transform().position().y < destroyPositionY) {
    Destroy(w);
    widget.Reset();
    return;
  }
  // Step 2: fall, move, turn and scale.
  const float frames = 60 * t;
  speed.y += gravity * frames;
  MoveInWorld(*w, speed * frames);
  w->transform().Rotate(rotation);
  Vector3 scale = w->transform().localScale();
  scale.x += scaleChange.x * frames;
  scale.y += scaleChange.y * frames;
  // Step 3: shrunk to nothing.
  if (destroyOnZeroScale && (scale.x <= 0 || scale.y <= 0)) {
    Destroy(w);
    widget.Reset();
    return;
  }
  w->transform().SetLocalScale(scale);
}
