/*
 * Reaches the panel's CanvasGroup through the Global directory on start, then eases its alpha
 * toward 1 frame by frame.
 */
#include "level/ShowAbilityPanel.h"

#include "level/AbilityPanel.h"
#include "level/Global.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/ui/CanvasGroup.h"

REGISTER_COMPONENT(ShowAbilityPanel) { t.Field("objectToActivate", &ShowAbilityPanel::objectToActivate); }

void ShowAbilityPanel::Start() {
  if (Widget* g = Widget::Find("Global")) global = g->GetComponent<Global>();
  if (global && global->abilityPanel) abilityPanelGroup = global->abilityPanel->canvasGroup();
  if (!RequireReferences(*this, "global (the directory on the object \"Global\")", global,
                         "abilityPanelGroup (a CanvasGroup on the directory's panel)", abilityPanelGroup)) {
    // Update uses abilityPanelGroup unchecked, so the object must not stay active without it.
    widget()->SetActive(false);
    return;
  }
  if (objectToActivate) objectToActivate->SetActive(true);
}

void ShowAbilityPanel::Update() {
  float a = abilityPanelGroup->alpha;
  // Closes a share dt of the remaining gap: alpha 0.5 with dt 0.1 gives 0.55. The cap at 1 keeps a
  // long frame from overshooting.
  abilityPanelGroup->alpha = a + (1 - a) * std::min(1.0f, Time::deltaTime());
}
