#include "level/Trigger.h"

#include "framework/services/GameEngineAudio.h"
#include "level/Critter.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/physics/BoxCollider.h"

REGISTER_COMPONENT(Trigger) {
  t.Field("triggeredObject", &Trigger::triggeredObject);
  t.Field("clipSwitch", &Trigger::clipSwitch);
  t.Field("isTriggered", &Trigger::isTriggered);
}

void Trigger::Awake() {
  triggerCollider = GetComponent<BoxCollider>();
  animator = GetComponent<Animator>();
  RequireReferences(*this, "triggeredObject", triggeredObject, "triggerCollider", triggerCollider);
}

void Trigger::OnTriggerEnter(Collider* other) {
  // 1. Only the first live critter counts.
  if (isTriggered || !other || !other->widget()->CompareTag("Critter")) return;
  if (auto* critter = other->widget()->GetComponent<Critter>(); critter && critter->isThroughGroundPlane) return;
  // 2. The switch is spent: its box goes.
  isTriggered = true;
  if (triggerCollider) Destroy(triggerCollider.Get());
  // 3. Start the target, waking it first when it waits switched off.
  if (triggeredObject) {
    if (!triggeredObject->activeSelf()) triggeredObject->SetActive(true);
    triggeredObject->SendMessage("OnTriggered");
  }
  // 4. Its own look and sound.
  if (animator) animator->SetTrigger("Move");
  if (clipSwitch)
    if (auto* audio = GameEngineAudio::Instance()) audio->PlayOneShot(clipSwitch, false, 1);
}

void Trigger::Update() {
  if (isTriggered && triggerCollider && !triggerCollider->IsDestroyScheduled()) Destroy(triggerCollider.Get());
}
