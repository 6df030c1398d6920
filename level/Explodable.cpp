#include "level/Explodable.h"

#include "platform/core/Engine.h"

REGISTER_COMPONENT(Explodable) {
  t.Field("templateExplosion", &Explodable::templateExplosion);
  t.Operation("DoExplode", &Explodable::DoExplode);
}

void Explodable::DoExplode() {
  if (exploded) return;
  exploded = true;
  if (const Widget* tmpl = templateExplosion.Root())
    Destroy(Instantiate(tmpl, transform()->position() + Vector3(0, 1, 0), Math::Identity()), 5);
  Destroy(widget());
}
