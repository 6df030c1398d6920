/*
 * Routes button clicks and shortcut keys to the level controller and keeps track of the selected
 * and the hinted button. A key press goes through the button's own OnClicked, so it meets the same
 * checks as a click, and comes back here in OnAbilityButtonClicked. Buttons read
 * activeAbilityButton, activeHintAbilityButton and the panel's alpha from here to decide on their
 * look and whether to react.
 */
#include "level/AbilityPanel.h"

#include "level/AbilityButton.h"
#include "level/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/input/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

REGISTER_COMPONENT(AbilityPanel) {
  t.Field("abilityButtons", &AbilityPanel::abilityButtons);
  t.Operation("RefreshSpeedButton", &AbilityPanel::RefreshSpeedButton);
}

void AbilityPanel::Awake() {
  if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
  // The result is stored for IsComplete, which stays false until Awake has run.
  complete_ = RequireReference(*this, "game (the level controller on the object \"Game\")", game);
  // A panel without its level has nothing to give: it is not shown.
  if (!complete_) widget()->SetActive(false);
}

void AbilityPanel::Update() {
  static const std::pair<const char*, Ability> kKeys[] = {
      {"1", Ability::Blocker}, {"2", Ability::Bridge}, {"3", Ability::Rush}, {"4", Ability::Explode},
      {"5", Ability::Jump},    {"6", Ability::Bomb},   {"n", Ability::Nuke}, {"s", Ability::Speed}};
  // Each key is tested on its own, so two keys pressed in the same frame both act, in table order.
  // A hidden button, such as a disabled nuke, ignores its key.
  for (const auto& [key, ability] : kKeys)
    if (Input::GetKeyDown(key))
      if (AbilityButton* b = ButtonFor(static_cast<int>(ability)); b && b->widget()->activeInHierarchy())
        b->OnClicked();
}

CanvasGroup* AbilityPanel::canvasGroup() const { return GetComponent<CanvasGroup>(); }

float AbilityPanel::PanelAlpha() const {
  CanvasGroup* g = canvasGroup();
  // Without a group the panel counts as fully visible, so OnClicked does not reject the click.
  return g ? g->alpha : 1.0f;
}

void AbilityPanel::SetAlpha(float alpha) {
  if (CanvasGroup* g = canvasGroup()) g->alpha = alpha;
}

void AbilityPanel::OnAbilityButtonClicked(AbilityButton* button) {
  if (!button) return;
  // 1. Toggle and one-shot buttons act at once; the selection stays.
  if (button->isToggle || button->isOneShot) {
    game->OnAbilitySelected(button);
    return;
  }
  // 2. A normal button becomes the selection.
  AbilityButton* previous = activeAbilityButton.Get();
  // Must be set before UnSelect and Select: both only recolour the button by comparing it with
  // this reference. Set later, the previous button would keep its active colour.
  activeAbilityButton = button;
  if (previous && previous != button) previous->UnSelect();
  if (activeHintAbilityButton && activeHintAbilityButton.Get() != button) return;
  button->Select();
  game->OnAbilitySelected(button);
}

void AbilityPanel::LockAllButtonsExcept(AbilityButton* button) {
  for (auto& b : abilityButtons) {
    if (!b || b.Get() == button) continue;
    // Written directly, not through AddCountAbility, so the label text is left alone. The zero
    // count alone gives the faint colour and blocks further clicks.
    b->countLeft = 0;
    b->UpdateAppereance();
  }
}

void AbilityPanel::HintButton(AbilityButton* button, bool hint) {
  if (!button) return;
  if (button->imageHint) button->imageHint->widget()->SetActive(hint);
  // From here on, OnClicked on any other button returns early until the hint is taken back.
  if (hint)
    activeHintAbilityButton = button;
  else
    activeHintAbilityButton.Reset();
}

void AbilityPanel::RefreshSpeedButton() {
  float scale = Time::timeScale();
  // While paused, the speed to return to counts: a scale of 0 with oldTimeScale 2 still shows the
  // button as active.
  bool doubled = scale == 2 || (game->isPaused && game->oldTimeScale == 2);
  // Only Speed buttons whose state differs are touched, so repeated calls change nothing.
  for (auto& b : abilityButtons)
    if (b && b->ability == Ability::Speed && b->isActive != doubled) {
      b->isActive = doubled;
      b->UpdateAppereance();
    }
}

AbilityButton* AbilityPanel::ButtonFor(int ability) const {
  for (auto& b : abilityButtons)
    if (b && static_cast<int>(b->ability) == ability) return b.Get();
  return nullptr;
}
