#include "level/AbilityButton.h"

#include "framework/services/GameEngineAudio.h"
#include "level/AbilityPanel.h"
#include "level/Game.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>

REGISTER_COMPONENT(AbilityButton) {
  t.Field("ability", &AbilityButton::ability);
  t.Field("abilityPanel", &AbilityButton::abilityPanel);
  t.Field("imageAbility", &AbilityButton::imageAbility);
  t.Field("labelCounter", &AbilityButton::labelCounter);
  t.Field("imageHint", &AbilityButton::imageHint);
  t.Field("isToggle", &AbilityButton::isToggle);
  t.Field("isOneShot", &AbilityButton::isOneShot);
  t.Operation("OnClicked", &AbilityButton::OnClicked);
  t.Operation("UpdateCounter", &AbilityButton::UpdateCounter);
  t.Operation("AddCountAbility", &AbilityButton::AddCountAbility);
}

REGISTER_COMPONENT(AbilityButtonNuke) { t.Base<AbilityButton>(); }

void AbilityButton::Awake() {
  // 1. The hint marker starts hidden.
  if (imageHint) imageHint->widget()->SetActive(false);
  // 2. The level controller.
  if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
  // 3. The stock this level gives the ability.
  int stock = 0;
  bool counted = true;
  switch (ability) {
    case Ability::Blocker:
      if (game && game->hintAbilityBlocker && imageHint) imageHint->widget()->SetActive(true);
      stock = game ? game->abilityBlocker : 0;
      break;
    case Ability::Bridge:
      stock = game ? game->abilityBridge : 0;
      break;
    case Ability::Rush:
      stock = game ? game->abilityRush : 0;
      break;
    case Ability::Explode:
      stock = game ? game->abilityExplode : 0;
      break;
    case Ability::Jump:
      stock = game ? game->abilityJump : 0;
      break;
    case Ability::Bomb:
      stock = game ? game->abilityBomb : 0;
      break;
    case Ability::Nuke:
    case Ability::Speed: {
      counted = false;
      bool disabled = game && (ability == Ability::Nuke ? game->disableNuke : game->disableSpeed);
      if (disabled) {
        widget()->SetActive(false);
        return;
      }
      isAvailable = true;
      countLeft = 1;
      UpdateCounter();
      if (labelCounter) labelCounter->widget()->SetActive(false);
      break;
    }
    default:
      counted = false;
      break;
  }
  if (counted) AddCountAbility(stock);
  // 4. Its look.
  UpdateAppereance();
}

void AbilityButton::OnClicked() {
  // 1. Clicks that do nothing.
  if (game && game->isPaused) return;
  if (abilityPanel && abilityPanel->PanelAlpha() == 0) return;
  if (countLeft <= 0) return;
  if (abilityPanel && abilityPanel->activeHintAbilityButton && abilityPanel->activeHintAbilityButton.Get() != this)
    return;
  // 2. Click sound; 3. highlight.
  if (auto* audio = GameEngineAudio::Instance()) audio->Click(false);
  bool selected = abilityPanel && abilityPanel->activeAbilityButton.Get() == this;
  if (auto* anim = GetComponent<Animator>(); anim && !selected) anim->Play("Highlighted");
  // 4. The panel decides what the click does.
  if (abilityPanel) abilityPanel->OnAbilityButtonClicked(this);
  // 5. Toggle and one-shot looks.
  if (isToggle) {
    // The Speed button shows active exactly while the game runs at double speed.
    if (ability == Ability::Speed && abilityPanel)
      abilityPanel->RefreshSpeedButton();
    else
      isActive = !isActive;
  } else if (isOneShot) {
    isActive = true;
  } else {
    isActive = false;
    return;
  }
  UpdateAppereance();
}

void AbilityButton::UpdateCounter() {
  if (labelCounter) labelCounter->SetText(std::to_string(countLeft));
  UpdateAppereance();
}

Color AbilityButton::CurrentColor() const {
  if (countLeft <= 0) return kColorEmpty;
  bool selected = abilityPanel && abilityPanel->activeAbilityButton.Get() == this;
  if (selected || ((isToggle || isOneShot) && isActive)) return kColorActive;
  return kColorNormal;
}

void AbilityButton::UpdateAppereance() {
  // The button's own image carries the look; the icon keeps its colours.
  if (auto* img = GetComponent<Image>()) img->color = CurrentColor();
}

void AbilityButton::AddCountAbility(int value) {
  isAvailable = value > 0;
  countLeft = std::max(value, 0);
  UpdateCounter();
}

bool AbilityButton::UseAbility() {
  if (countLeft <= 0) return false;
  if (ability != Ability::Nuke && ability != Ability::Speed) --countLeft;
  UpdateCounter();
  return true;
}
