/*
 * Replaces a piece of scenery with a short-lived effect, either by a direct call or for all tagged
 * pieces around a point.
 */
#include "level/Explodable.h"

#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"

REGISTER_COMPONENT(Explodable) {
  t.Field("templateExplosion", &Explodable::templateExplosion);
  t.Operation("DoExplode", &Explodable::DoExplode);
}

void Explodable::Awake() {
  // Scenery that cannot burst visibly is no breakable scenery: it stays out of the level.
  if (!RequireReference(*this, "templateExplosion", templateExplosion)) widget()->SetActive(false);
}

void Explodable::DoExplode() {
  // Several blasts or colliders may report the same object; the flag keeps it to one effect.
  if (exploded) return;
  exploded = true;
  Destroy(
      Instantiate(templateExplosion.Root(), transform()->position() + Vector3(0, kEffectHeight, 0), Math::Identity()),
      kEffectLifetime);
  Destroy(widget());
}

void Explodable::BurstAllNear(const Vector3& centre, float radius) {
  // Distance is measured to the object's position, not its surface: with radius 2, wide scenery
  // positioned 2.5 away stays even if its edge is nearer.
  for (Widget* w : Widget::FindGameObjectsWithTag("Explodable"))
    if (glm::length(w->transform().position() - centre) < radius)
      if (auto* e = w->GetComponent<Explodable>()) e->DoExplode();
}
