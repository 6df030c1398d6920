/*
 * Matches a row of dots to a page count, then shows, hides and colours them in one pass. Surplus
 * dots are hidden rather than destroyed, so a later, larger count reuses them before copying more.
 */
#include "framework/ui/GameEngineScrollIndicators.h"

#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(GameEngineScrollIndicators) {
  t.Base<UIBehaviour>();
  t.Field("content", &GameEngineScrollIndicators::content);
  t.Field("simulatePages", &GameEngineScrollIndicators::simulatePages);
  t.Field("colorSelected", &GameEngineScrollIndicators::colorSelected);
  t.Field("colorNotSelected", &GameEngineScrollIndicators::colorNotSelected);
}

void GameEngineScrollIndicators::Awake() {
  if (!content) content = rectTransform();
}

void GameEngineScrollIndicators::SetPage(int page, int count) {
  // Repeated from Awake, so the call also works before Awake has run.
  if (!content) content = rectTransform();
  RectTransform* holder = content.Get();
  if (!holder) return;
  Transform* dots = holder->transform();
  // Dots for every page, copied from the first (keeping its local placement and scale).
  if (dots->childCount() < count) {
    if (dots->childCount() == 0) {
      Log::Warning("GameEngineScrollIndicators: {} has no dot to copy", holder->widget()->Path());
      return;
    }
    const Widget* first = dots->GetChild(0)->widget();
    while (dots->childCount() < count) Instantiate(first, dots);
  }
  for (int i = 0; i < dots->childCount(); ++i) {
    Widget* dot = dots->GetChild(i)->widget();
    // Pages count from 0. With `count` 3, dots 0 to 2 show and a fourth left from earlier is
    // hidden; a `page` outside the range leaves every shown dot in `colorNotSelected`.
    const bool shown = count > 1 && i < count;
    if (dot->activeSelf() != shown) dot->SetActive(shown);
    if (!shown) continue;
    if (auto* g = dot->GetComponent<Graphic>()) g->color = i == page ? colorSelected : colorNotSelected;
  }
}
