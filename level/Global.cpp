/*
 * Checks the level's shared objects when the scene wakes and answers whether play can rely on
 * them. Awake logs what is absent, switches the HUD on, takes its canvas group and installs the
 * sky; its verdict stays in complete_, which IsComplete joins with the HUD's and the panel's own.
 */
#include "level/Global.h"

#include "level/AbilityPanel.h"
#include "level/Hud.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/CanvasGroup.h"

REGISTER_COMPONENT(Global) {
  t.Field("abilityPanel", &Global::abilityPanel);
  t.Field("hud", &Global::hud);
  t.Field("audioClipHeartBeat", &Global::audioClipHeartBeat);
  t.Field("audioClipCheer", &Global::audioClipCheer);
  t.Field("materialSkybox", &Global::materialSkybox);
}

void Global::Awake() {
  complete_ = RequireReferences(*this, "abilityPanel", abilityPanel, "hud", hud, "audioClipHeartBeat",
                                audioClipHeartBeat, "audioClipCheer", audioClipCheer);
  if (hud) {
    hud->widget()->SetActive(true);
    hudCanvasGroup = hud->GetComponent<CanvasGroup>();
    // The check stands left of && so it runs, and reports, even when complete_ is already false.
    complete_ = RequireReference(*this, "hudCanvasGroup (a CanvasGroup on the HUD)", hudCanvasGroup) && complete_;
  }
  if (materialSkybox) RenderSettings::Current().skyMaterial = materialSkybox;
}

// complete_ comes first: it is true only if hud and abilityPanel were set, so the calls after it
// have an object.
bool Global::IsComplete() const { return complete_ && hud->IsComplete() && abilityPanel->IsComplete(); }

void Global::PlayAtMainCamera(const std::shared_ptr<AudioClip>& clip) const {
  if (!clip) return;
  Camera* cam = Camera::main();
  AudioSource::PlayClipAtPoint(clip, cam ? cam->transform()->position() : Vector3(0));
}
