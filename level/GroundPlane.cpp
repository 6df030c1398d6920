#include "level/GroundPlane.h"

#include "level/Critter.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

REGISTER_COMPONENT(GroundPlane) {
  t.Field("groundImpactTemplate", &GroundPlane::groundImpactTemplate);
  t.Field("audioClip", &GroundPlane::audioClip);
}

void GroundPlane::OnTriggerEnter(Collider* other) {
  if (!other || !other->widget()->CompareTag("Critter")) return;
  Critter* critter = other->widget()->GetComponent<Critter>();
  if (!critter || critter->isThroughGroundPlane) return;
  if (audioClip) {
    Camera* cam = Camera::main();
    AudioSource::PlayClipAtPoint(audioClip, cam ? cam->transform()->position() : Vector3(0));
  }
  if (const Widget* tmpl = groundImpactTemplate.Root()) {
    Vector3 p = critter->transform()->position();
    Widget* impact = Instantiate(tmpl, {p.x, transform()->position().y + 0.001f, p.z}, Math::Identity());
    Destroy(impact, 2.0f);
  }
  critter->OnGrounded();
}
