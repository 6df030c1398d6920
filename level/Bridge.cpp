#include "level/Bridge.h"

#include "level/Critter.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

#include <algorithm>

REGISTER_COMPONENT(Bridge) {
  t.Field("colliderTrigger", &Bridge::colliderTrigger);
  t.Field("colliderBox", &Bridge::colliderBox);
}

bool Bridge::IsCritterColliderIgnored(const Collider* collider) const {
  if (!collider) return false;
  for (const auto& c : ignoredCritterColliders)
    if (c.Get() == collider) return true;
  return false;
}

void Bridge::Start() {
  colliderBoxHeight = colliderBox ? colliderBox->size.y * transform()->localScale().y : 0;
  ignoredCritterColliders.clear();
}

void Bridge::OnTriggerEnter(Collider* other) {
  if (!other || !colliderBox || !other->widget()->CompareTag("Critter")) return;
  float y = other->widget()->transform().position().y;
  float boxCentreY = colliderBox->bounds().center.y;
  bool fromBelow = y < boxCentreY - colliderBoxHeight / 2 - 0.03f;
  Physics::IgnoreCollision(other, colliderBox.Get(), fromBelow);
  std::erase_if(ignoredCritterColliders, [other](const Ref<Collider>& c) { return !c || c.Get() == other; });
  if (fromBelow) ignoredCritterColliders.emplace_back(other);
}
