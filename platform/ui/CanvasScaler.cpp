/*
 * Turns the screen's size or density into one scale factor and writes it to the root canvas on the
 * same object. Handle reads the screen, while ComputeScaleFactor works from its arguments and the
 * fields alone.
 */
#include "platform/ui/CanvasScaler.h"

#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(CanvasScaler) {
  t.Base<UIBehaviour>();
  t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
  t.Field("scaleFactor", &CanvasScaler::scaleFactor);
  t.Field("referenceResolution", &CanvasScaler::referenceResolution);
  t.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
  t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  t.Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
  t.Field("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI);
}

float CanvasScaler::ComputeScaleFactor(float w, float h, float dpi) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ConstantPhysicalSize:
      return dpi > 0 && defaultSpriteDPI > 0 ? dpi / defaultSpriteDPI : 1;
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  // Keeps both divisors at 1 or more, so a zero or negative reference size cannot break the
  // ratios.
  const float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(w / rw, h / rh);
    case ScreenMatchMode::Shrink:
      return std::max(w / rw, h / rh);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  const float logW = std::log2(w / rw), logH = std::log2(h / rh);
  const float m = Math::Clamp01(matchWidthOrHeight);
  // Blending logs lets opposite ratios cancel: with width ratio 2, height ratio 0.5 and m 0.5, the
  // logs 1 and -1 blend to 0 and the scale is 1, where a plain average would give 1.25.
  return std::exp2(logW + (logH - logW) * m);
}

void CanvasScaler::Handle() {
  Canvas* c = GetComponent<Canvas>();
  if (!c || !c->isRootCanvas()) return;
  c->SetScaleFactor(
      ComputeScaleFactor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), Screen::dpi()));
  c->referencePixelsPerUnit = referencePixelsPerUnit;
}
