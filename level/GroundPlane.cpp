#include "level/GroundPlane.h"

#include "level/Critter.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

REGISTER_COMPONENT(GroundPlane) {
  t.Field("groundImpactTemplate", &GroundPlane::groundImpactTemplate);
  t.Field("audioClip", &GroundPlane::audioClip);
}

void GroundPlane::Awake() {
  // Without its effect and sound the plane would swallow critters without a trace: it is
  // switched off instead, and critters fall on until they leave the world below.
  if (!RequireReferences(*this, "groundImpactTemplate", groundImpactTemplate, "audioClip", audioClip))
    widget()->SetActive(false);
}

void GroundPlane::OnTriggerEnter(Collider* other) {
  if (!other || !other->widget()->CompareTag("Critter")) return;
  Critter* critter = other->widget()->GetComponent<Critter>();
  if (!critter || critter->isThroughGroundPlane) return;
  Camera* cam = Camera::main();
  AudioSource::PlayClipAtPoint(audioClip, cam ? cam->transform()->position() : Vector3(0));
  Vector3 p = critter->transform()->position();
  Widget* impact =
      Instantiate(groundImpactTemplate.Root(), {p.x, transform()->position().y + kImpactLift, p.z}, Math::Identity());
  Destroy(impact, kImpactLifetime);
  critter->OnGrounded();
}
