/*
 * Keeps the ability panel in hint mode for one button until that button becomes the active one.
 * Start finds the directory and turns the hint on; Update compares the panel's active button each
 * frame and, on a match, ends the hint and releases what was waiting.
 */
#include "level/HintAbilityButton.h"

#include "level/AbilityButton.h"
#include "level/AbilityPanel.h"
#include "level/Global.h"
#include "level/Spawner.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"

REGISTER_COMPONENT(HintAbilityButton) {
  t.Field("button", &HintAbilityButton::button);
  t.Field("objectToActivate", &HintAbilityButton::objectToActivate);
  t.Field("spawnerToUnPause", &HintAbilityButton::spawnerToUnPause);
}

void HintAbilityButton::Start() {
  if (Widget* g = Widget::Find("Global")) global = g->GetComponent<Global>();
  // A hint without its button or its level's panel cannot show: it switches itself off (the
  // directory reports its own missing pieces).
  if (!RequireReferences(*this, "button", button, "global (the directory on the object \"Global\")", global) ||
      !global->IsComplete()) {
    // Update uses global unchecked, so it must not run after a failed start.
    widget()->SetActive(false);
    return;
  }
  global->abilityPanel->HintButton(button.Get(), true);
}

void HintAbilityButton::Update() {
  if (global->abilityPanel->activeAbilityButton.Get() != button.Get()) return;
  global->abilityPanel->HintButton(button.Get(), false);
  if (spawnerToUnPause) spawnerToUnPause->paused = false;
  if (objectToActivate) objectToActivate->SetActive(true);
  // Switching itself off ends the updates, so the release happens once.
  widget()->SetActive(false);
}
