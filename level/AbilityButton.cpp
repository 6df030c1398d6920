/*
 * Runs one ability button: its stock, its clicks and its colour. Awake takes the stock from the
 * level controller; OnClicked filters the click and hands it to the panel, which passes selections
 * on to the controller. UseAbility is the step that spends a use, so a click alone does not lower
 * the count. The colour is worked out afresh from countLeft, isActive and the panel's selection,
 * so UpdateAppereance must follow a change to any of them.
 */
#include "level/AbilityButton.h"

#include "framework/services/GameEngineAudio.h"
#include "level/AbilityPanel.h"
#include "level/Game.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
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
  // 1. The hint marker (which a button may lack) starts hidden.
  if (imageHint) imageHint->widget()->SetActive(false);
  // 2. The level controller and the panel; a button without them is not shown.
  if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
  // OnClicked and UpdateCounter use these references without testing them, so the button goes no
  // further when one is missing.
  if (!RequireReferences(*this, "game (the level controller on the object \"Game\")", game, "abilityPanel",
                         abilityPanel, "imageAbility", imageAbility, "labelCounter", labelCounter)) {
    widget()->SetActive(false);
    return;
  }
  // 3. The stock this level gives the ability.
  int stock = 0;
  bool counted = true;
  switch (ability) {
    case Ability::Blocker:
      if (game->hintAbilityBlocker && imageHint) imageHint->widget()->SetActive(true);
      stock = game->abilityBlocker;
      break;
    case Ability::Bridge:
      stock = game->abilityBridge;
      break;
    case Ability::Rush:
      stock = game->abilityRush;
      break;
    case Ability::Explode:
      stock = game->abilityExplode;
      break;
    case Ability::Jump:
      stock = game->abilityJump;
      break;
    case Ability::Bomb:
      stock = game->abilityBomb;
      break;
    case Ability::Nuke:
    case Ability::Speed: {
      counted = false;
      // A level can switch either of these two buttons off; it is then hidden before it gets a
      // count.
      if (ability == Ability::Nuke ? game->disableNuke : game->disableSpeed) {
        widget()->SetActive(false);
        return;
      }
      isAvailable = true;
      // These abilities have no stock, but OnClicked ignores a button with a count of 0. The fixed
      // 1 lets clicks through, and UseAbility never lowers it. The label is hidden because the
      // number means nothing to the player.
      countLeft = 1;
      UpdateCounter();
      labelCounter->widget()->SetActive(false);
      break;
    }
    default:
      // Any other ability, such as Walker, keeps its count of 0: the button looks empty and
      // ignores clicks.
      counted = false;
      break;
  }
  if (counted) AddCountAbility(stock);
  // 4. Its look.
  UpdateAppereance();
}

void AbilityButton::OnClicked() {
  // 1. Clicks that do nothing.
  if (game->isPaused) return;
  if (abilityPanel->PanelAlpha() == 0) return;
  if (countLeft <= 0) return;
  // While a hint is active, only the hinted button reacts.
  if (abilityPanel->activeHintAbilityButton && abilityPanel->activeHintAbilityButton.Get() != this) return;
  // 2. The click sound and the highlight.
  if (auto* audio = GameEngineAudio::Instance()) audio->Click(false);
  // Read before the panel is called, because that call may make this button the selection. A click
  // on the button already selected therefore does not replay the animation.
  bool selected = abilityPanel->activeAbilityButton.Get() == this;
  if (auto* anim = GetComponent<Animator>(); anim && !selected) anim->Play("Highlighted");
  // 3. The panel decides what the click does.
  abilityPanel->OnAbilityButtonClicked(this);
  // 4. Toggle and one-shot looks.
  if (isToggle) {
    // The Speed button shows active exactly while the game runs at double speed.
    if (ability == Ability::Speed)
      abilityPanel->RefreshSpeedButton();
    else
      isActive = !isActive;
  } else if (isOneShot) {
    // Nothing in this class clears it again, so a one-shot button keeps its active look while its
    // count is above 0.
    isActive = true;
  } else {
    isActive = false;
    // The panel has already recoloured a normal button through Select, so no further update is
    // needed.
    return;
  }
  UpdateAppereance();
}

void AbilityButton::UpdateCounter() {
  labelCounter->SetText(std::to_string(countLeft));
  UpdateAppereance();
}

Color AbilityButton::CurrentColor() const {
  // Being empty outranks being selected or active: a selected button whose last use is spent turns
  // faint.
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
  // The value replaces the old count instead of being added to it, and a negative one counts as 0.
  isAvailable = value > 0;
  countLeft = std::max(value, 0);
  UpdateCounter();
}

// Returns whether a use was available. With countLeft at 1 the call gives true and leaves 0; the
// next call gives false and changes nothing.
bool AbilityButton::UseAbility() {
  if (countLeft <= 0) return false;
  if (ability != Ability::Nuke && ability != Ability::Speed) --countLeft;
  UpdateCounter();
  return true;
}
