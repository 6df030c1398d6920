/*
 * Caches each graphic's triangles by version and fades its tint apart from them. Whatever changes
 * the look raises the geometry version; Mesh() compares it with the built one and refills once,
 * however many changes came in between. CrossFadeColor records start, target and duration, and
 * UpdateTint moves the tint along without a rebuild.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Widget.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(Graphic) {
  t.Base<UIBehaviour>();
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::OnEnable() {
  if (!GetComponent<RectTransform>()) widget()->AddComponent<RectTransform>();
  canvas_.Reset();
  SetAllDirty();
}

void Graphic::OnDisable() { SetLayoutDirty(); }

void Graphic::OnTransformParentChanged() {
  canvas_.Reset();
  SetAllDirty();
}

void Graphic::SetLayoutDirty() {
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void Graphic::DetectChanges() {
  CheckChanges();
  if (color != builtColor_) {
    builtColor_ = color;
    SetVerticesDirty();
  }
}

Canvas* Graphic::canvas() const {
  // Found on first use and kept until enabling or a parent change resets it; while none is found,
  // every call searches again.
  if (!canvas_) canvas_ = widget()->GetComponentInParent<Canvas>();
  return canvas_.Get();
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  Rect r = rectTransform()->rect();
  vh.AddRect({r.x, r.y}, {r.xMax(), r.yMax()}, {0, 0, 1, 1}, color);
}

bool Graphic::Raycast(const Vector2& p) const {
  RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(p);
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
  Color to = target;
  if (!useAlpha) to.a = tint_.a;
  if (duration <= 0) {
    tint_ = fadeTo_ = to;
    fadeDuration_ = 0;
    return;
  }
  // A repeated request for the running target is dropped, since restarting would set the time back
  // to 0 on each call.
  if (to == fadeTo_ && fadeDuration_ > 0) return;
  fadeFrom_ = tint_;
  fadeTo_ = to;
  fadeTime_ = 0;
  fadeDuration_ = duration;
  fadeUnscaled_ = ignoreTimeScale;
  fadeAlpha_ = useAlpha;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  // Builds on a running fade's target, so its red, green and blue still arrive.
  Color to = fadeDuration_ > 0 ? fadeTo_ : tint_;
  to.a = alpha;
  CrossFadeColor(to, duration, ignoreTimeScale, true);
}

void Graphic::UpdateTint(float dt, float unscaledDt) {
  if (fadeDuration_ <= 0) return;
  fadeTime_ += fadeUnscaled_ ? unscaledDt : dt;
  float k = Math::Clamp01(fadeTime_ / fadeDuration_);
  tint_ = Color::Lerp(fadeFrom_, fadeTo_, k);
  if (k >= 1) fadeDuration_ = 0;
}

const VertexHelper& Graphic::Mesh(bool* built, bool detect) {
  if (detect) DetectChanges();
  if (built) *built = false;
  if (builtVersion_ != geometryVersion_ && rectTransform()) {
    // Recorded before filling, so a SetVerticesDirty during OnPopulateMesh leads to another
    // rebuild on the next call.
    builtVersion_ = geometryVersion_;
    OnPopulateMesh(mesh_);
    ++meshVersion_;
    if (built) *built = true;
  }
  return mesh_;
}
