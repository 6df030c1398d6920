/*
 * Fades a canvas group at one unit of alpha per second, so a fully opaque group is switched off
 * after about 0.95 seconds.
 */
#include "flow/HideCanvas.h"

#include "platform/animation/Animator.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/CanvasGroup.h"

REGISTER_COMPONENT(HideCanvas) { t.Field("canvasGroup", &HideCanvas::canvasGroup); }

namespace {
/// Below this alpha the group is gone.
constexpr float kHiddenAlpha = 0.05f;
}  // namespace

void HideCanvas::Start() {
  if (!canvasGroup) return;
  // An animator left running could write the alpha again and undo the fade.
  if (auto* animator = canvasGroup->GetComponent<Animator>()) animator->SetEnabled(false);
}

void HideCanvas::Update() {
  if (!canvasGroup) return;
  canvasGroup->alpha -= Time::deltaTime();
  if (canvasGroup->alpha < kHiddenAlpha) canvasGroup->widget()->SetActive(false);
}
