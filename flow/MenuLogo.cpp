/*
 * Moves and rocks a title along sine curves of the time since the scene was loaded. Setup derives
 * the centre point and scale from the canvas and screen size, and Place turns the point for a
 * given time into a transform. Start and Update both place it, so the position depends on the time
 * alone and not on the frame rate.
 */
#include "flow/MenuLogo.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/Widget.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

REGISTER_COMPONENT(MenuLogo) {
  t.Field("orgPos", &MenuLogo::orgPos);
  t.Field("scaleFactor", &MenuLogo::scaleFactor);
}

void MenuLogo::Start() {
  Setup();
  Place(Time::timeSinceLevelLoad());
}

void MenuLogo::Setup() {
  // The canvas is fitted to the screen once per frame: fit it now to read its scale.
  Canvas::ForceUpdateCanvases();
  // Stays 1 when there is no parent or no canvas above it.
  scaleFactor = 1;
  if (Transform* parent = transform()->parent())
    if (Canvas* canvas = parent->widget()->GetComponentInParent<Canvas>()) scaleFactor = canvas->scaleFactor();
  setupWidth_ = Screen::width();
  setupHeight_ = Screen::height();
  // With a scale factor of 2 on a screen 1080 pixels high, the centre is x = 500, y = 1080 - 400 =
  // 680.
  orgPos = {250 * scaleFactor, static_cast<float>(setupHeight_) - 200 * scaleFactor, 0};
}

void MenuLogo::Update() {
  // Centre and scale are in screen pixels, so a resized screen makes both stale.
  if (Screen::width() != setupWidth_ || Screen::height() != setupHeight_) Setup();
  Place(Time::timeSinceLevelLoad());
}

// At t = 0 the sine is 0 and the cosine 1, so the motion starts 40 canvas units above the centre.
Vector3 MenuLogo::PositionAt(float t) const {
  return {orgPos.x + std::sin(3 * t) * 50 * scaleFactor, orgPos.y + std::cos(4 * t) * 40 * scaleFactor, orgPos.z};
}

float MenuLogo::AngleAt(float t) { return std::sin(2.5f * t) * 20; }

void MenuLogo::Place(float t) {
  const Vector3 screen = PositionAt(t);
  transform()->SetLocalEulerAngles({0, 0, AngleAt(t)});
  // A UI element is placed by its anchors: turn the screen point into the anchored position
  // that puts the pivot there.
  auto* rect = GetComponent<RectTransform>();
  // Without a RectTransform there are no anchors, and the screen point is used directly as the
  // position.
  if (!rect) {
    transform()->SetPosition(screen);
    return;
  }
  // The whole screen stands in when the parent has no rectangle of its own.
  Rect parentRect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  if (Transform* parent = transform()->parent())
    if (auto* parentRectTransform = parent->widget()->GetComponent<RectTransform>())
      parentRect = parentRectTransform->screenRect();
  // Stretched anchors are weighted by the pivot: anchors 0 to 1 with pivot 0.5 give 0.5, the
  // middle of the parent.
  const Vector2 anchorAt = rect->anchorMin + (rect->anchorMax - rect->anchorMin) * rect->pivot;
  const Vector2 anchor{parentRect.x + parentRect.width * anchorAt.x, parentRect.y + parentRect.height * anchorAt.y};
  // Anchored positions are in canvas units, so the pixel offset is divided by the scale; the
  // fallback to 1 avoids dividing by zero.
  const float sf = scaleFactor > 0 ? scaleFactor : 1;
  rect->SetAnchoredPosition({(screen.x - anchor.x) / sf, (screen.y - anchor.y) / sf});
}
