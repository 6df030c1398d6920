#include "level/Goal.h"

#include "level/Critter.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TweenScale.h"

REGISTER_COMPONENT(Goal) {
  t.Field("crittersRequired", &Goal::crittersRequired);
  t.Field("textGoalCounter", &Goal::textGoalCounter);
  t.Field("particleSystemScore", &Goal::particleSystemScore);
  t.Field("spriteProgres", &Goal::spriteProgres);
  t.Field("spriteProgresFrame", &Goal::spriteProgresFrame);
  t.Operation("CloseGoal", &Goal::CloseGoal);
  t.Operation("GoalClosed", &Goal::GoalClosed);
  t.Operation("UpdateCounter", &Goal::UpdateCounter);
  t.Operation("UpdateProgress", &Goal::UpdateProgress);
}

void Goal::Awake() {
  if (!RequireReferences(*this, "textGoalCounter", textGoalCounter, "particleSystemScore", particleSystemScore,
                         "spriteProgres", spriteProgres, "spriteProgresFrame", spriteProgresFrame)) {
    // A goal that cannot show what it counts takes nobody in.
    widget()->SetActive(false);
    return;
  }
  spriteMax = spriteProgres->transform().localScale().x;
  crittersLeft = crittersRequired;
  UpdateCounter();
  particleSystemScore->widget()->SetActive(false);
  UpdateProgress();
}

void Goal::UpdateCounter() { textGoalCounter->SetText(std::to_string(crittersLeft)); }

void Goal::UpdateProgress() {
  Vector3 s = spriteProgres->transform().localScale();
  // A goal without a quota has nothing to wait for: its bar shows full.
  s.x =
      crittersRequired > 0 ? spriteMax - (spriteMax / static_cast<float>(crittersRequired)) * crittersLeft : spriteMax;
  spriteProgres->transform().SetLocalScale(s);
}

void Goal::OnTriggerEnter(Collider* other) {
  // 1. Closed goals and anything but critters are left alone.
  if (closed || !other || !other->widget()->CompareTag("Critter")) return;
  // 2. A critter not yet taken in anywhere.
  Critter* critter = other->widget()->GetComponent<Critter>();
  if (!critter || critter->reachedGoal || critter->isThroughGroundPlane) return;
  // 3. The score burst.
  particleSystemScore->widget()->SetActive(true);
  particleSystemScore->Stop();
  particleSystemScore->Play();
  // 4. The critter is taken in; it counts while the quota is open.
  critter->GoalReached(crittersLeft > 0);
  // 5. Count down; close at the quota.
  --crittersLeft;
  if (crittersLeft < 0) {
    crittersLeft = 0;
    CloseGoal();
  } else if (crittersLeft == 0) {
    CloseGoal();
  }
  // 6. Show it.
  UpdateProgress();
  UpdateCounter();
}

void Goal::CloseGoal() {
  if (closing) return;
  closing = true;
  Invoke("GoalClosed", kCloseDelay);
  // The door's closing animation is the goal's own look; a goal without an animator closes unseen.
  if (auto* anim = GetComponent<Animator>()) anim->Play("GoalClose");
  TweenScale::ScaleX(spriteProgresFrame.Get(), 0, kFrameShrinkTime);
}

void Goal::GoalClosed() {
  closed = true;
  spriteProgresFrame->SetActive(false);
}
