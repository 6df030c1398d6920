/*
 * Keeps the list of enabled canvases and fits root canvases to the screen. OnEnable() and
 * OnDisable() maintain the list, while FitToScreen() uses the scale factor to set size, position
 * and scale together, so that children work in canvas units.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Widget.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <algorithm>

namespace {
std::vector<Canvas*>& Canvases() {
  static std::vector<Canvas*> c;
  return c;
}
}  // namespace

REGISTER_COMPONENT(Canvas) {
  t.Base<UIBehaviour>();
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("overrideSorting", &Canvas::overrideSorting);
  t.Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
}

const std::vector<Canvas*>& Canvas::All() { return Canvases(); }

void Canvas::ForceUpdateCanvases() {
  if (UISystem* ui = UISystem::Get()) ui->UpdateLayout();
}

void Canvas::OnEnable() {
  // The search prevents a second entry if the canvas is already listed.
  if (std::find(Canvases().begin(), Canvases().end(), this) == Canvases().end()) Canvases().push_back(this);
  if (!GetComponent<RectTransform>()) widget()->AddComponent<RectTransform>();
}

// The list holds plain pointers, so an entry must not outlive its canvas.
void Canvas::OnDisable() { std::erase(Canvases(), this); }

bool Canvas::isRootCanvas() const {
  Transform* p = transform()->parent();
  return !p || overrideSorting || !p->widget()->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() const {
  // Going through parent() needs no null check: a canvas without a parent counts as a root and
  // ends the loop.
  const Canvas* c = this;
  while (!c->isRootCanvas()) c = c->transform()->parent()->widget()->GetComponentInParent<Canvas>();
  return const_cast<Canvas*>(c);
}

// Takes the value of the topmost canvas, passing even those with overrideSorting; its own factor
// counts only when no canvas is above.
float Canvas::scaleFactor() const {
  Transform* p = transform()->parent();
  if (p)
    if (Canvas* up = p->widget()->GetComponentInParent<Canvas>()) return up->scaleFactor();
  return scaleFactor_;
}

// For a 1920 x 1080 screen and scale factor 2, the rectangle becomes 960 x 540, is scaled by 2 and
// is centred at (960, 540).
void Canvas::FitToScreen() {
  RectTransform* rt = rectTransform();
  if (!rt || !isRootCanvas()) return;
  const float s = scaleFactor_;
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {w * 0.5f, h * 0.5f};
  // The root rectangle is measured against the screen: size it so that rect() is w/s by h/s.
  rt->sizeDelta = {w / s, h / s};
  // A root canvas may hang below a scene object (an overlay below the camera that animates
  // it): its world placement is what must match the screen.
  Transform* t = transform();
  const Vector3 position(w * 0.5f, h * 0.5f, 0);
  if (!t->parent()) {
    // Written only when different, so a canvas already in place does not change its transform
    // every frame.
    if (t->localPosition() != position) t->SetLocalPosition(position);
    if (t->localScale() != Vector3(s, s, 1)) t->SetLocalScale({s, s, 1});
    if (t->localRotation() != Math::Identity()) t->SetLocalRotation(Math::Identity());
    return;
  }
  // World values are computed through the parents and carry rounding errors, hence tolerances
  // instead of exact comparison.
  if (glm::length(t->position() - position) > 1e-3f) t->SetPosition(position);
  // The absolute value is needed because a quaternion and its negative are the same rotation.
  if (std::fabs(glm::dot(t->rotation(), Math::Identity())) < 0.99999f) t->SetRotation(Math::Identity());
  Vector3 ps = t->parent()->lossyScale();
  // Divides out the parent's scale: under a parent scaled by 4, a factor of 2 needs a local scale
  // of 0.5. An axis the parent scales to 0 skips the division.
  Vector3 want(ps.x != 0 ? s / ps.x : s, ps.y != 0 ? s / ps.y : s, ps.z != 0 ? 1 / ps.z : 1);
  if (glm::length(t->localScale() - want) > 1e-6f) t->SetLocalScale(want);
}
