/*
 * Decides for each critter collider, as it enters the trigger, whether the step is solid to it;
 * that holds until its next entry. The list mirrors the pairs ignored in physics, and
 * Critter::WillCollideInNextStep reads it so that a passable piece doesn't turn the critter round.
 */
#include "level/Bridge.h"

#include "level/Critter.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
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

void Bridge::Awake() {
  // A piece without its step or its trigger is no piece: it is not laid.
  if (!RequireReferences(*this, "colliderTrigger", colliderTrigger, "colliderBox", colliderBox))
    widget()->SetActive(false);
}

void Bridge::Start() {
  colliderBoxHeight = colliderBox->size.y * transform()->localScale().y;
  ignoredCritterColliders.clear();
}

void Bridge::OnTriggerEnter(Collider* other) {
  if (!other || !other->widget()->CompareTag("Critter")) return;
  float y = other->widget()->transform().position().y;
  float boxCentreY = colliderBox->bounds().center.y;
  // Box centre at 1, height 0.2: the limit is 0.87, so 0.8 passes and 0.9 meets the step.
  bool fromBelow = y < boxCentreY - colliderBoxHeight / 2 - kPassBelowMargin;
  Physics::IgnoreCollision(other, colliderBox.Get(), fromBelow);
  // Removing the old entry first keeps a re-entering collider from being listed twice.
  std::erase_if(ignoredCritterColliders, [other](const Ref<Collider>& c) { return !c || c.Get() == other; });
  if (fromBelow) ignoredCritterColliders.emplace_back(other);
}
